#include "connectors/apple_mail/index.hpp"

#include "base/files.hpp"
#include "base/saturating.hpp"
#include "connectors/apple_mail/mail_store.hpp"
#include "store/database.hpp"

#include <random>

namespace keldora::apple_mail {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view copy_prefix = "mail-index-";

constexpr std::string_view page_query =
    R"(SELECT m.ROWID, m.date_received, b.url FROM messages m JOIN mailboxes b ON b.ROWID = m.mailbox
                 WHERE m.ROWID > ?1 AND m.date_received >= ?2 AND m.deleted = 0 ORDER BY m.ROWID LIMIT ?3)";
constexpr std::string_view retry_query =
    R"(SELECT m.ROWID, m.date_received, b.url FROM messages m JOIN mailboxes b ON b.ROWID = m.mailbox
                 WHERE m.ROWID = ?1 AND m.date_received >= ?2 AND m.deleted = 0)";

void remove_folder(const fs::path& folder)
{
    std::error_code ignored;
    fs::remove_all(folder, ignored);
}

/// A copy in a folder of its own, which goes with this object.
class IndexCopy {
public:
    explicit IndexCopy(const fs::path& work_folder)
    {
        std::random_device random;
        folder_ = work_folder / fmt::format("{}{:08x}{:08x}", copy_prefix, random(), random());
    }
    IndexCopy(const IndexCopy&) = delete;
    IndexCopy& operator=(const IndexCopy&) = delete;
    ~IndexCopy() { remove_folder(folder_); }

    [[nodiscard]] fs::path file() const { return folder_ / "index"; }

    [[nodiscard]] IoResult<> take_from(const fs::path& store) const
    {
        TRY(files::make_private_folder(folder_));
        std::error_code error;
        if (!fs::copy_file(store / "MailData/Envelope Index", file(), error))
            return fail(error);

        // The newest mail may be only in the write-ahead log, if there is one.
        fs::copy_file(store / "MailData/Envelope Index-wal", folder_ / "index-wal", error);
        if (error && error != std::errc::no_such_file_or_directory)
            return fail(error);
        return {};
    }

private:
    fs::path folder_;
};

store::StoreResult<> read_row(const sql::Statement& statement, Row& row)
{
    std::optional<double> seconds;
    TRY(statement.read(row.id, seconds, row.mailbox_url));
    if (seconds)
        row.received = from_unix_seconds(saturating::round(std::trunc(*seconds)));
    return {};
}

store::StoreResult<IndexRows> ask(const fs::path& file, const IndexQuery& query)
{
    // A copy that has gone is an error: an empty index made in its place would read as no mail.
    auto index = TRY(sql::Database::open_existing(file));
    IndexRows rows;
    rows.page = TRY(index.rows(read_row, page_query, query.after_row, unix_seconds(query.since), query.most_rows));
    for (const auto id : query.retried_rows)
        for (auto& row : TRY(index.rows(read_row, retry_query, id, unix_seconds(query.retried_since))))
            rows.retried.push_back(std::move(row));
    return rows;
}

} // namespace

connectors::SourceResult<IndexRows> read_index(const fs::path& store, const fs::path& work_folder,
                                               const IndexQuery& query)
{
    const IndexCopy copy{work_folder};
    TRY(copy.take_from(store).map_error(access_error));
    return ask(copy.file(), query).map_error([](const store::StoreError& error) {
        return connectors::io_error("Apple Mail's index couldn't be read", error.detail);
    });
}

void remove_index_copies(const fs::path& work_folder)
{
    if (const auto entries = files::list(work_folder))
        for (const auto& entry : *entries)
            if (entry.path().filename().native().starts_with(copy_prefix))
                remove_folder(entry.path());
}

} // namespace keldora::apple_mail
