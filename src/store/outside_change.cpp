#include "store/database.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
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

Database::LogMarks log_marks_of(const std::filesystem::path& file)
{
    Database::LogMarks marks;
    if (const auto shared = FileDescriptor::open(companion(file, companions[1]), O_RDONLY)) {
        std::ignore = ::pread(shared->get(), marks.salt.data(), marks.salt.size(), salt_at);
        std::ignore = ::pread(shared->get(), &marks.frames, sizeof marks.frames, frames_at);
        std::ignore = ::pread(shared->get(), &marks.copied, sizeof marks.copied, copied_at);
    }
    return marks;
}

/// Whether a checkpoint, by whichever connection, has copied pages of the log into the file between the two. A
/// log begins again, with a new salt, only once all that it held has been copied, or when it held nothing.
bool checkpointed_between(const Database::LogMarks& before, const Database::LogMarks& after)
{
    return before.salt == after.salt ? after.copied > before.copied : before.frames > before.copied;
}

/// FNV-1a: enough to tell a file that was only touched from one that was written over.
std::uint64_t digest_of(const std::filesystem::path& file)
{
    std::uint64_t digest = 14695981039346656037ULL;
    for (const char byte : files::read(file).value_or(std::string{})) {
        digest ^= static_cast<unsigned char>(byte);
        digest *= 1099511628211ULL;
    }
    return digest;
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

void Database::watch_path()
{
    Footing& known = *footing_;
    known = Footing{};
    const auto path = file();
    if (path.empty())
        return;
    known.file = path;
    known.database = files::file_id(path);
    known.log = files::file_id(companion(path, companions[0]));
    known.shared = files::file_id(companion(path, companions[1]));
    known.take_as_written();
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
    if (checkpointed_between(written.log, log_marks_of(file))) {
        take_as_written();
        return false;
    }
    if (digest_of(file) == written.digest) {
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
    written = {static_cast<std::uintmax_t>(status.st_size), status.st_mtim, digest_of(file), log_marks_of(file)};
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
