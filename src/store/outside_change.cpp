#include "store/database.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <string_view>
#include <system_error>
#include <utility>

namespace keldora::sql {
namespace {

/// SQLite's own pace: a checkpoint once the log holds this many pages.
constexpr int frames_between_checkpoints = 1000;

constexpr std::array companions{"-wal", "-shm"};

std::filesystem::path companion(const std::filesystem::path& file, const char* suffix)
{
    return file.string() + suffix;
}

bool same_time(const timespec& one, const timespec& other)
{
    return one.tv_sec == other.tv_sec && one.tv_nsec == other.tv_nsec;
}

/// Where SQLite keeps in the shared memory the salt of its log, the pages that the log holds, and how many of them
/// it has copied into the file.
constexpr off_t salt_at = 32;
constexpr off_t frames_at = 16;
constexpr off_t copied_at = 96;

Database::LogMarks log_marks_of(const FileDescriptor& shared)
{
    Database::LogMarks marks;
    if (shared) {
        std::ignore = ::pread(shared.get(), marks.salt.data(), marks.salt.size(), salt_at);
        std::ignore = ::pread(shared.get(), &marks.frames, sizeof marks.frames, frames_at);
        std::ignore = ::pread(shared.get(), &marks.copied, sizeof marks.copied, copied_at);
    }
    return marks;
}

/// Calls `take` with each block of the file, from its start, until the file ends or a read fails.
template <class Take>
bool read_whole(const FileDescriptor& file, Take take)
{
    std::array<char, 65'536> block{};
    for (off_t at = 0;;) {
        const auto count = ::pread(file.get(), block.data(), block.size(), at);
        if (count == 0)
            return true;
        if (count < 0 && errno != EINTR)
            return false;
        if (count > 0) {
            take(std::string_view{block.data(), static_cast<std::size_t>(count)});
            at += count;
        }
    }
}

/// Whether a checkpoint, by whichever connection, has copied pages of the log into the file between the two. A
/// log begins again, with a new salt, only once all that it held has been copied, or when it held nothing.
bool checkpointed_between(const Database::LogMarks& before, const Database::LogMarks& after)
{
    return before.salt == after.salt ? after.copied > before.copied : before.frames > before.copied;
}

/// FNV-1a: enough to tell a file that was only touched from one that was written over.
std::uint64_t digest_of(const FileDescriptor& file)
{
    std::uint64_t digest = 14695981039346656037ULL;
    std::ignore = read_whole(file, [&](std::string_view bytes) {
        for (const char byte : bytes) {
            digest ^= static_cast<unsigned char>(byte);
            digest *= 1099511628211ULL;
        }
    });
    return digest;
}

/// A descriptor of the file at `path` if that is still `own`, the one that the connection has open.
FileDescriptor open_if_own(const std::filesystem::path& path, const std::optional<files::FileId>& own)
{
    auto opened = FileDescriptor::open(path, O_RDONLY);
    if (!opened)
        return {};
    struct stat status{};
    if (!own || ::fstat(opened->get(), &status) != 0 || files::FileId{status.st_dev, status.st_ino} != *own) {
        // Not the connection's file, so closing it lets go of nothing.
        return {};
    }
    return std::move(*opened);
}

} // namespace

Database::~Database()
{
    if (!connection_ || !footing_)
        return;
    // SQLite would empty the log into whatever file now has the name, or leave it there for the next start to.
    if (const auto change = footing_->look(); change == OutsideChange::replaced || change == OutsideChange::rewritten) {
        leave_path_when_closed();
        remove_own_companions();
    }
}

Database& Database::operator=(Database&& other) noexcept
{
    if (this != &other) {
        // Taken out first, so that its destructor closes the connection before the descriptors.
        Database old{std::move(*this)};
        written_ = std::move(other.written_);
        footing_ = std::move(other.footing_);
        connection_ = std::move(other.connection_);
        prepared_ = std::move(other.prepared_);
        refusal_ = std::move(other.refusal_);
    }
    return *this;
}

void Database::watch_path()
{
    Footing& known = *footing_;
    const auto path = file();
    if (path.empty() || !known.file.empty())
        return;
    known.file = path;
    known.database = files::file_id(path);
    known.log = files::file_id(companion(path, companions[0]));
    known.shared = files::file_id(companion(path, companions[1]));
    known.own_file = open_if_own(path, known.database);
    known.own_shared = open_if_own(companion(path, companions[1]), known.shared);
    known.take_as_written();
}

IoResult<> Database::copy_file(const std::filesystem::path& to) const
{
    const Footing& known = *footing_;
    if (!known.own_file || files::file_id(known.file) != known.database)
        return tl::unexpected{std::make_error_code(std::errc::no_such_file_or_directory)};
    const auto copy = TRY(FileDescriptor::open(to, O_WRONLY | O_CREAT | O_EXCL));
    IoResult<> written;
    if (!read_whole(known.own_file, [&](std::string_view bytes) {
            if (written)
                written = copy.write_all(bytes);
        }))
        return fail_with_errno();
    return written;
}

OutsideChange Database::outside_change() const
{
    return footing_->look();
}

void Database::remove_own_companions() const
{
    const Footing& known = *footing_;
    if (known.file.empty())
        return;
    for (const auto& [suffix, own] : {std::pair{companions[0], known.log}, std::pair{companions[1], known.shared}})
        if (own && files::file_id(companion(known.file, suffix)) == own)
            ::unlink(companion(known.file, suffix).c_str());
}

OutsideChange Database::Footing::look()
{
    if (file.empty())
        return OutsideChange::none;
    const auto there = files::file_id(file);
    if (!there)
        return OutsideChange::file_gone;
    if (there != database)
        return OutsideChange::replaced;
    if (is_rewritten())
        return OutsideChange::rewritten;
    for (const auto& [suffix, own] : {std::pair{companions[0], log}, std::pair{companions[1], shared}})
        if (own && files::file_id(companion(file, suffix)) != own)
            return OutsideChange::log_gone;
    return OutsideChange::none;
}

bool Database::Footing::is_rewritten()
{
    if (rewritten || file.empty())
        return rewritten;
    struct stat status{};
    if (::stat(file.c_str(), &status) != 0)
        return false;
    const Contents now{static_cast<std::uintmax_t>(status.st_size), status.st_mtim};
    if (now.size == written.size && same_time(now.modified, written.modified))
        return false;
    // Only checkpoints write to the file while SQLite has it open.
    if (checkpointed_between(written.log, log_marks_of(own_shared))) {
        take_as_written();
        return false;
    }
    if (digest_of(own_file) == written.digest) {
        written.size = now.size;
        written.modified = now.modified;
        return false;
    }
    return rewritten = true;
}

void Database::Footing::take_as_written()
{
    struct stat status{};
    if (file.empty() || ::stat(file.c_str(), &status) != 0)
        return;
    written = {static_cast<std::uintmax_t>(status.st_size), status.st_mtim, digest_of(own_file),
               log_marks_of(own_shared)};
}

int Database::after_commit(void* footing, sqlite3* connection, const char* schema, int frames)
{
    auto& known = *static_cast<Footing*>(footing);
    const bool main = std::string_view{schema} == "main";
    if (frames < frames_between_checkpoints || (main && known.is_rewritten()))
        return SQLITE_OK;
    sqlite3_wal_checkpoint_v2(connection, schema, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    if (main)
        known.take_as_written();
    return SQLITE_OK;
}

} // namespace keldora::sql
