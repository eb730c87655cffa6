#include "connectors/thunderbird/thunderbird.hpp"

#include "connectors/message/decoding.hpp"
#include "connectors/message/fingerprint.hpp"
#include "connectors/message/headers.hpp"
#include "connectors/message/mime.hpp"
#include "connectors/thunderbird/inboxes.hpp"
#include "connectors/thunderbird/maildir.hpp"
#include "connectors/thunderbird/mbox.hpp"
#include "connectors/thunderbird/place.hpp"

#include <charconv>
#include <memory>

namespace keldora::thunderbird {
namespace {

constexpr std::size_t page_size = 400;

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

/// One fetch's reading of the folders, one after the other, until a page is full.
class Pass {
public:
    Pass(const Clock& clock, Reach reach, std::span<const MailFile> folders, connectors::Batch& batch,
         const std::stop_token& stop)
        : clock_{clock},
          since_{clock.utc_now() - connectors::look_back(reach)},
          batch_{batch},
          stop_{stop},
          owners_{folders, clock.utc_now()}
    {}

    /// Reads on in the folder, and moves its progress on as far as it read.
    IoResult<> read(const MailFile& folder, Progress& progress)
    {
        if (folder.storage == Storage::maildir) {
            // A folder that used to be one file starts afresh.
            if (!std::holds_alternative<Seen>(progress))
                progress = Seen{};
            return read_maildir(folder, std::get<Seen>(progress));
        }
        if (!std::holds_alternative<Spot>(progress))
            progress = Spot{};
        return read_mbox(folder, std::get<Spot>(progress));
    }

    /// Whether any folder holds a message, read or not.
    [[nodiscard]] bool keeps_mail() const { return keeps_mail_; }

    /// After the messages under way have been decoded.
    void finish() { decoding_.finish(); }

private:
    IoResult<> read_mbox(const MailFile& file, Spot& spot)
    {
        const auto mbox = Mbox::open(file.path);
        if (!mbox)
            return {};
        keeps_mail_ = keeps_mail_ || mbox->size() > 0;
        // The clock is read anew: a file written while earlier ones were read is not from the future.
        const auto now = clock_.utc_now();
        if (const auto offset = resume_point(*mbox, spot, now); offset != spot.offset)
            spot = {offset};
        if (spot.offset == mbox->size() || batch_.more)
            return {};

        auto start = spot.offset;
        const auto owner = owners_.of(file);
        TRY(mbox->read(spot.offset, now, [&](std::string_view raw, std::uint64_t end) {
            take(raw, fmt::format("thunderbird:{}:{}", file.key, end), owner);
            spot = {end, start, mark_of(raw)};
            start = end;
            return !batch_.more && !stop_.stop_requested();
        }));
        return {};
    }

    IoResult<> read_maildir(const MailFile& folder, Seen& seen)
    {
        const auto files = message_files(folder.path);
        if (!files)
            return {};
        keeps_mail_ = keeps_mail_ || !files->empty();
        const auto owner = owners_.of(folder);
        // The names of files that are gone are forgotten, so that the cursor grows no larger than the folder.
        Seen still;
        for (const auto& file : *files) {
            if (!seen.names.contains(file.name)) {
                // Left for the next fetch.
                if (batch_.more || stop_.stop_requested())
                    continue;
                const auto raw = TRY(read_message_file(file.path));
                // Most likely it was renamed for its flags meanwhile, and is read under its new name next time.
                if (!raw)
                    continue;
                take(*raw, fmt::format("thunderbird:{}:{}", folder.key, file.name), owner);
            }
            still.names.insert(file.name);
        }
        seen = std::move(still);
        return {};
    }

    /// Most of a large folder is old, so the headers alone decide whether the body is worth decoding.
    void take(std::string_view raw, std::string id, const std::shared_ptr<const message::Inbox>& owner)
    {
        const message::Headers headers{raw};
        const auto sent = mime::date(headers.last("Date"));
        if (!sent || *sent < since_ || is_deleted(headers.block()))
            return;
        decoding_.add({std::string{raw}, std::move(id), *sent, owner, sent});
        batch_.more = ++taken_ >= page_size;
    }

    const Clock& clock_;
    UtcMoment since_;
    connectors::Batch& batch_;
    const std::stop_token& stop_;
    message::Decoding decoding_{batch_.messages};
    Inboxes owners_;
    std::size_t taken_ = 0;
    bool keeps_mail_ = false;
};

} // namespace

connectors::SourceResult<connectors::Batch> Thunderbird::read_batch(const connectors::Cursor& cursor, Reach reach,
                                                                    const std::stop_token& stop)
{
    using namespace thunderbird;

    const auto folders = mail_files(roots_);
    if (folders.empty())
        return fail(no_folders(roots_));

    auto before = parse_place(cursor.value_or("")).value_or(Place{});
    Place place;
    connectors::Batch batch;
    Pass pass{clock_, reach, folders, batch, stop};
    for (const auto& folder : folders) {
        auto& progress = place[folder.key] = before[folder.key];
        if (const auto read = pass.read(folder, progress); !read)
            return fail(connectors::io_error("Thunderbird's mail couldn't be read", read.error()));
        if (stop.stop_requested())
            return fail(connectors::stopped_error());
    }

    pass.finish();
    if (!pass.keeps_mail())
        return fail(connectors::SourceError::needs_access(
            "Thunderbird isn't keeping mail on this computer. In its account settings, under Synchronization & "
            "Storage, switch on keeping messages on this computer."));
    batch.cursor = write_place(place);
    return batch;
}

} // namespace keldora::thunderbird
