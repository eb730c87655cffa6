#include "connectors/apple_mail/apple_mail.hpp"

#include "base/json.hpp"
#include "base/text.hpp"
#include "connectors/apple_mail/account.hpp"
#include "connectors/apple_mail/index.hpp"
#include "connectors/apple_mail/mail_store.hpp"
#include "connectors/folder_names.hpp"
#include "connectors/message/decoding.hpp"

#include <map>
#include <memory>

namespace keldora {
namespace apple_mail {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t page_size = 400;
constexpr std::size_t most_missing = 500;
constexpr Days retry_window{3};

struct Place {
    std::int64_t row = 0;
    std::string version; ///< The name of the store that the rows belong to.
    std::vector<std::int64_t> missing;

    static Result<Place> deserialize(const Json& value)
    {
        Place place;
        TRY(json::read(value, "row", place.row));
        TRY(json::read(value, "version", place.version));
        TRY(json::read_if_present(value, "missing", place.missing));
        return place;
    }
};

std::string to_cursor(const Place& place)
{
    Json value{{"row", place.row}, {"version", place.version}};
    if (!place.missing.empty())
        value["missing"] = place.missing;
    return json::write(value);
}

Place place_in(const fs::path& store, const Cursor& cursor)
{
    auto version = text::valid_utf8(store.filename().native());
    auto place = json::parse_as<Place>(cursor.value_or(""));
    return place && place->version == version ? std::move(*place) : Place{.version = std::move(version)};
}

SourceResult<fs::path> store_in(const fs::path& root)
{
    if (auto store = TRY(newest_store(root).map_error(access_error)))
        return std::move(*store);
    return fail(access_error(make_error_code(std::errc::no_such_file_or_directory)));
}

/// Reads the rows' messages into `batch`, and gives the rows whose files may yet turn up.
SourceResult<std::vector<std::int64_t>> read_messages(const fs::path& store, const std::vector<Row>& rows,
                                                      UtcMoment now, const std::stop_token& stop, Batch& batch)
{
    MessageFiles message_files{store};
    std::map<std::string, std::shared_ptr<const message::Inbox>> owners;
    message::Decoding decoding{batch.messages};
    std::vector<std::int64_t> missing;
    for (const auto& row : rows) {
        if (stop.stop_requested())
            return fail(connectors::stopped_error());
        if (connectors::is_skipped_folder(row.mailbox_url))
            continue;

        const auto received = row.received.value_or(now);
        const auto emlx = files::read(message_files.find(row.mailbox_url, row.id).value_or(fs::path{}));
        if (!emlx) {
            if (now - received < retry_window)
                missing.push_back(row.id);
        } else if (const auto raw = message_in(*emlx)) {
            auto& owner = owners[row.mailbox_url];
            if (!owner)
                owner = std::make_shared<const message::Inbox>(inbox_of(row.mailbox_url));
            decoding.add({std::string{*raw}, fmt::format("apple-mail:{}", row.id), received, owner});
        }
    }
    decoding.finish();
    if (missing.size() > most_missing)
        missing.erase(missing.begin(), missing.end() - most_missing);
    return missing;
}

} // namespace
} // namespace apple_mail

SourceResult<Batch> AppleMail::read_batch(const Cursor& cursor, Reach reach, const std::stop_token& stop)
{
    using namespace apple_mail;

    const auto now = clock_.utc_now();
    const auto store = TRY(store_in(root_));
    auto place = place_in(store, cursor);

    // One row beyond the page tells whether more are waiting.
    const IndexQuery query{.after_row = place.row,
                           .since = now - connectors::look_back(reach),
                           .most_rows = page_size + 1,
                           .retried_rows = place.missing,
                           .retried_since = now - retry_window};
    auto [rows, retried] = TRY(read_index(store, work_folder_, query));

    Batch batch{.more = rows.size() > page_size};
    if (batch.more)
        rows.pop_back();
    if (!rows.empty())
        place.row = rows.back().id;
    rows.insert(rows.end(), retried.begin(), retried.end());

    place.missing = TRY(read_messages(store, rows, now, stop, batch));
    batch.cursor = to_cursor(place);
    return batch;
}

} // namespace keldora
