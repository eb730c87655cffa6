#include "connectors/thunderbird/thunderbird.hpp"

#include "base/json.hpp"
#include "connectors/message/decoding.hpp"
#include "connectors/message/fingerprint.hpp"
#include "connectors/message/headers.hpp"
#include "connectors/message/mime.hpp"
#include "connectors/thunderbird/identities.hpp"
#include "connectors/thunderbird/mbox.hpp"

#include <charconv>
#include <map>
#include <memory>

namespace keldora {
namespace thunderbird {
namespace {

constexpr std::size_t page_size = 400;

/// How far a file has been read, and how to tell whether it is still the file that was read.
struct Spot {
    std::uint64_t offset = 0;
    std::uint64_t start = 0; ///< Of the message that ends at `offset`.
    std::string mark;        ///< That message's fingerprint; empty when none has been read.

    /// A plain offset is how spots were written before they had marks.
    static Result<Spot> deserialize(const Json& stored)
    {
        if (!stored.is_object())
            return Spot{TRY(json::as<std::uint64_t>(stored))};
        Spot spot;
        TRY(json::read(stored, "offset", spot.offset));
        TRY(json::read(stored, "start", spot.start));
        TRY(json::read(stored, "mark", spot.mark));
        if (spot.start > spot.offset)
            return json::invalid_type(stored, "a spot");
        return spot;
    }

    [[nodiscard]] Json serialize() const
    {
        if (mark.empty())
            return offset;
        return {{"offset", offset}, {"start", start}, {"mark", mark}};
    }
};

/// For each file's key, how far it has been read.
using Place = std::map<std::string, Spot>;

Result<Place> parse_place(std::string_view cursor)
{
    const auto spots = TRY(json::parse(cursor));
    TRY(json::expect_object(spots, "Place"));
    Place place;
    for (const auto& [key, spot] : spots.get_ref<const Json::object_t&>())
        place[key] = TRY(Spot::deserialize(spot));
    return place;
}

std::string mark_of(std::string_view raw)
{
    return message::fingerprint(message::Headers{raw});
}

/// Where the message that ends at `spot` now ends: where it did, unless the folder has been compacted.
/// Then a message start may lie at the old offset by chance, and only the message before it can tell.
std::uint64_t resume_point(const Mbox& mbox, const Spot& spot, UtcMoment now)
{
    const auto offset = mbox.resume_point(spot.offset);
    // At the end of an unchanged file, the check would cost a read of every file at every fetch.
    if (spot.mark.empty() || (offset == spot.offset && offset == mbox.size()))
        return offset;

    /// The end of the first message from `from` on that has the mark; with `only_first`, of that one.
    const auto end_of_marked = [&](std::uint64_t from, bool only_first) {
        std::optional<std::uint64_t> found;
        std::ignore = mbox.read(from, now, [&](std::string_view raw, std::uint64_t end) {
            if (mark_of(raw) == spot.mark)
                found = end;
            return !found && !only_first;
        });
        return found;
    };
    if (offset == spot.offset && end_of_marked(spot.start, true) == offset)
        return offset;
    // Compacted: go on after the same message, wherever it lies now. Gone, it can't tell where.
    return end_of_marked(0, false).value_or(0);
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

/// Whose the mail of each profile and server is. Each profile's preferences are read once.
class Owners {
public:
    std::shared_ptr<const message::Inbox> of(const MailFile& file)
    {
        auto& inbox = inboxes_[{file.profile, file.server}];
        if (!inbox) {
            auto [known, is_new] = addresses_.try_emplace(file.profile);
            if (is_new)
                known->second = profile_addresses(file.profile);
            inbox = std::make_shared<const message::Inbox>(known->second, message::provider_ids(file.server));
        }
        return inbox;
    }

private:
    std::map<std::filesystem::path, std::vector<std::string>> addresses_;
    std::map<std::pair<std::filesystem::path, std::string>, std::shared_ptr<const message::Inbox>> inboxes_;
};

/// Most of a large file is old, so the headers alone decide whether the body is worth decoding.
std::optional<message::RawMail> worth_decoding(std::string_view raw, std::uint64_t end, std::string_view key,
                                               UtcMoment since, const std::shared_ptr<const message::Inbox>& inbox)
{
    const message::Headers headers{raw};
    const auto sent = mime::date(headers.last("Date"));
    if (!sent || *sent < since || is_deleted(headers.block()))
        return std::nullopt;
    return message::RawMail{std::string{raw}, fmt::format("thunderbird:{}:{}", key, end), *sent, inbox};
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
    Owners owners;
    std::size_t taken = 0;
    bool keeps_mail = false;

    for (const auto& file : files) {
        auto& spot = place[file.key] = before[file.key];
        const auto mbox = Mbox::open(file.path);
        if (!mbox)
            continue;
        keeps_mail = keeps_mail || mbox->size() > 0;
        // The clock is read anew: a file written while earlier ones were read is not from the future.
        const auto now = clock_.utc_now();
        if (const auto offset = resume_point(*mbox, spot, now); offset != spot.offset)
            spot = {offset};
        if (spot.offset == mbox->size() || batch.more)
            continue;

        auto start = spot.offset;
        const auto owner = owners.of(file);
        const auto end = mbox->read(spot.offset, now, [&](std::string_view raw, std::uint64_t message_end) {
            if (auto mail = worth_decoding(raw, message_end, file.key, since, owner)) {
                decoding.add(std::move(*mail));
                ++taken;
            }
            spot = {message_end, start, mark_of(raw)};
            start = message_end;
            batch.more = taken >= page_size;
            return !batch.more && !stop.stop_requested();
        });
        if (!end)
            return fail(connectors::io_error("Thunderbird's mail couldn't be read", end.error()));
        if (stop.stop_requested())
            return fail(connectors::stopped_error());
    }

    decoding.finish();
    if (!keeps_mail)
        return fail(SourceError::needs_access(
            "Thunderbird isn't keeping mail on this computer. In its account settings, under Synchronization & "
            "Storage, switch on keeping messages on this computer."));
    Json::object_t spots;
    for (const auto& [key, spot] : place)
        spots[key] = spot.serialize();
    batch.cursor = json::write(spots);
    return batch;
}

} // namespace keldora
