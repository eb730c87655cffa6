#include "connectors/apple_mail/apple_mail.hpp"

#include "base/json.hpp"
#include "base/text.hpp"
#include "connectors/apple_mail/account.hpp"
#include "connectors/apple_mail/index.hpp"
#include "connectors/apple_mail/mail_store.hpp"
#include "connectors/folder_names.hpp"
#include "connectors/message/decoding.hpp"
#include "connectors/message/learning.hpp"
#include "connectors/message/mime.hpp"
#include "connectors/message/owner.hpp"

#include <map>
#include <memory>

namespace keldora::apple_mail {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t page_size = 400;
constexpr std::size_t most_missing = 500;
constexpr Days retry_window{3};

using Learned = std::map<std::string, message::Learning>;

struct Place {
    std::int64_t row = 0;
    std::string version; ///< The name of the store that the rows belong to.
    std::vector<std::int64_t> missing;
    /// What each account's mail has shown of its server, where neither its host nor its address tells.
    Learned servers;

    static Result<Place> deserialize(const Json& value)
    {
        Place place;
        TRY(json::read(value, "row", place.row));
        TRY(json::read(value, "version", place.version));
        TRY(json::read_if_present(value, "missing", place.missing));
        if (const auto& servers = json::member(value, "servers"); servers.is_object())
            for (const auto& [account, learned] : servers.items())
                place.servers.emplace(account, TRY(message::Learning::deserialize(learned)));
        return place;
    }
};

std::string to_cursor(const Place& place)
{
    Json value{{"row", place.row}, {"version", place.version}};
    if (!place.missing.empty())
        value["missing"] = place.missing;
    if (!place.servers.empty()) {
        auto& servers = value["servers"] = Json::object();
        for (const auto& [account, learned] : place.servers)
            servers[account] = learned.to_json();
    }
    return json::write(value);
}

Place place_in(const fs::path& store, const connectors::Cursor& cursor)
{
    auto version = text::valid_utf8(store.filename().native());
    auto place = json::parse_as<Place>(cursor.value_or(""));
    if (place && place->version == version)
        return std::move(*place);
    // A new store holds the same accounts, taken in by the same servers.
    return Place{.version = std::move(version), .servers = place ? std::move(place->servers) : Learned{}};
}

connectors::SourceResult<fs::path> store_in(const fs::path& root)
{
    if (auto store = TRY(newest_store(root).map_error(access_error)))
        return std::move(*store);
    return fail(access_error(make_error_code(std::errc::no_such_file_or_directory)));
}

/// Takes note of the mail of the rows of accounts whose server is not known otherwise, before it is read: the first
/// page of a new account's mail shows its server as well as any later one.
void learn_servers(MessageFiles& message_files, const std::vector<Row>& rows, Learned& servers)
{
    for (const auto& row : rows) {
        if (connectors::is_skipped_folder(row.mailbox_url))
            continue;
        const auto inbox = inbox_of(row.mailbox_url);
        if (inbox.server)
            continue;
        const auto emlx = files::read(message_files.find(row.mailbox_url, row.id).value_or(fs::path{}));
        const auto raw = emlx ? message_in(*emlx) : std::nullopt;
        if (!raw)
            continue;
        const message::Headers headers{*raw};
        if (const auto sender = mime::first_address(headers.last("From"));
            sender && !message::is_own_address(sender->address, inbox.addresses))
            servers[account_of(row.mailbox_url)].note(headers, sender->address);
    }
}

std::shared_ptr<const message::Inbox> owner_of(const std::string& mailbox_url, const Learned& servers)
{
    auto inbox = inbox_of(mailbox_url);
    if (const auto learned = servers.find(account_of(mailbox_url)); !inbox.server && learned != servers.end())
        if (auto id = learned->second.server_id())
            inbox.server = message::server_writing(std::move(*id));
    return std::make_shared<const message::Inbox>(std::move(inbox));
}

/// Reads the rows' messages into `batch`, and gives the rows whose files may yet turn up.
connectors::SourceResult<std::vector<std::int64_t>> read_messages(const fs::path& store, const std::vector<Row>& rows,
                                                                  UtcMoment now, const std::stop_token& stop,
                                                                  connectors::Batch& batch, Learned& servers)
{
    MessageFiles message_files{store};
    learn_servers(message_files, rows, servers);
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
                owner = owner_of(row.mailbox_url, servers);
            decoding.add({std::string{*raw}, fmt::format("apple-mail:{}", row.id), received, owner});
        }
    }
    decoding.finish();
    if (missing.size() > most_missing)
        missing.erase(missing.begin(), missing.end() - most_missing);
    return missing;
}

} // namespace

connectors::SourceResult<connectors::Batch> AppleMail::read_batch(const connectors::Cursor& cursor, Reach reach,
                                                                  const std::stop_token& stop)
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

    connectors::Batch batch{.more = rows.size() > page_size};
    if (batch.more)
        rows.pop_back();
    if (!rows.empty())
        place.row = rows.back().id;
    rows.insert(rows.end(), retried.begin(), retried.end());

    place.missing = TRY(read_messages(store, rows, now, stop, batch, place.servers));
    batch.cursor = to_cursor(place);
    return batch;
}

} // namespace keldora::apple_mail
