#include "connectors/thunderbird/thunderbird.hpp"

#include "base/json.hpp"
#include "connectors/message/decoding.hpp"
#include "connectors/message/headers.hpp"
#include "connectors/message/mime.hpp"
#include "connectors/thunderbird/mbox.hpp"

#include <charconv>
#include <map>

namespace keldora {
namespace thunderbird {
namespace {

constexpr std::size_t page_size = 400;

/// For each file's key, the offset up to which it has been read.
using Place = std::map<std::string, std::uint64_t>;

Result<Place> parse_place(std::string_view cursor)
{
    const auto offsets = TRY(json::parse(cursor));
    TRY(json::expect_object(offsets, "Place"));
    Place place;
    for (const auto& [key, offset] : offsets.get_ref<const Json::object_t&>())
        place[key] = TRY(json::as<std::uint64_t>(offset));
    return place;
}

/// A deleted message stays in its file until the folder is compacted.
bool is_deleted(std::string_view header_block)
{
    constexpr std::string_view header = "X-Mozilla-Status: ";
    constexpr unsigned deleted_flag = 0x0008;

    const auto at = header_block.find(header);
    if (at == std::string_view::npos || at + header.size() + 4 > header_block.size())
        return false;
    const char* const digits = &header_block[at + header.size()];
    unsigned flags = 0;
    const auto* const end = std::from_chars(digits + (*digits == '+' ? 1 : 0), digits + 4, flags, 16).ptr;
    return end == digits + 4 && (flags & deleted_flag) != 0;
}

/// Most of a large file is old, so the headers alone decide whether the body is worth decoding.
std::optional<message::RawMail> worth_decoding(std::string_view raw, std::uint64_t end, std::string_view key,
                                               UtcMoment since)
{
    const message::Headers headers{raw};
    const auto sent = mime::date(headers.last("Date"));
    if (!sent || *sent < since || is_deleted(headers.block()))
        return std::nullopt;
    return message::RawMail{std::string{raw}, fmt::format("thunderbird:{}:{}", key, end), *sent};
}

} // namespace
} // namespace thunderbird

SourceResult<Batch> Thunderbird::read_batch(const Cursor& cursor, bool deep, const std::stop_token& stop)
{
    using namespace thunderbird;

    const auto files = mail_files(roots_);
    if (files.empty())
        return fail(SourceError::needs_access("Thunderbird hasn't been set up on this computer."));

    const auto since = clock_.utc_now() - connectors::look_back(deep);
    auto before = parse_place(cursor.value_or("")).value_or(Place{});
    Place place;
    Batch batch;
    message::Decoding decoding{batch.messages};
    std::size_t taken = 0;
    bool keeps_mail = false;

    for (const auto& file : files) {
        auto& offset = place[file.key] = before[file.key];
        const auto mbox = Mbox::open(file.path);
        if (!mbox)
            continue;
        keeps_mail = keeps_mail || mbox->size() > 0;
        offset = mbox->resume_point(offset);
        if (offset == mbox->size() || batch.more)
            continue;

        // The clock is read anew: a file written while earlier ones were read is not from the future.
        const auto end = mbox->read(offset, clock_.utc_now(), [&](std::string_view raw, std::uint64_t message_end) {
            if (auto mail = worth_decoding(raw, message_end, file.key, since)) {
                decoding.add(std::move(*mail));
                ++taken;
            }
            batch.more = taken >= page_size;
            return !batch.more && !stop.stop_requested();
        });
        if (!end)
            return fail(connectors::io_error("Thunderbird's mail couldn't be read", end.error()));
        if (stop.stop_requested())
            return fail(connectors::stopped_error());
        offset = *end;
    }

    decoding.finish();
    if (!keeps_mail)
        return fail(SourceError::needs_access(
            "Thunderbird isn't keeping mail on this computer. In its account settings, under Synchronization & "
            "Storage, switch on keeping messages on this computer."));
    batch.cursor = json::write(Json::object_t(place.begin(), place.end()));
    return batch;
}

} // namespace keldora
