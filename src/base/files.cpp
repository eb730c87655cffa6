/*
 * Wraps POSIX file calls so that failures come back as values made from `errno`, and builds the
 * reading, replacing and listing of files and the making of folders on top. Open descriptors have
 * an owner that closes them when a function returns early. The umask is state of the whole
 * process: it is captured once, tightened from then on, and the captured value decides the mode of
 * ordinary folders.
 */
#include "base/files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace keldora {

// Call it straight after the call that failed, before anything else can overwrite `errno`.
tl::unexpected<std::error_code> fail_with_errno()
{
    return fail(std::error_code{errno, std::generic_category()});
}

FileDescriptor::~FileDescriptor()
{
    if (descriptor_ >= 0)
        ::close(descriptor_);
}

IoResult<FileDescriptor> FileDescriptor::open(const std::filesystem::path& path, int flags, int mode)
{
    const int descriptor = ::open(path.c_str(), flags | O_CLOEXEC, mode);
    if (descriptor < 0)
        return fail_with_errno();
    return FileDescriptor{descriptor};
}

IoResult<std::string> FileDescriptor::read_up_to(std::size_t limit) const
{
    std::string content;
    std::array<char, 65'536> block;
    while (content.size() < limit) {
        // Never asks for more than is still wanted: with a limit of 100,000, a full first block of
        // 65,536 bytes leaves 34,464 for the next read.
        const auto count = ::read(descriptor_, block.data(), std::min(block.size(), limit - content.size()));
        if (count == 0)
            break;
        if (count > 0)
            content.append(block.data(), count);
        else if (errno != EINTR)
            return fail_with_errno();
    }
    return content;
}

IoResult<> FileDescriptor::write_all(std::string_view bytes) const
{
    // A write may take only part of the bytes, so the rest is offered again. One that a signal
    // interrupted is repeated.
    while (!bytes.empty()) {
        const auto count = ::write(descriptor_, bytes.data(), bytes.size());
        if (count >= 0)
            bytes.remove_prefix(count);
        else if (errno != EINTR)
            return fail_with_errno();
    }
    return {};
}

IoResult<> FileDescriptor::close()
{
    // Released first, so that the destructor can't close the same number again, which may by then
    // belong to another open file.
    if (::close(release()) != 0)
        return fail_with_errno();
    return {};
}

namespace files {
namespace {

IoResult<> fill(FileDescriptor file, std::string_view content, int mode)
{
    TRY(file.write_all(content));
    // `mkostemp` made the file with mode 0600, and `fchmod` sets the wanted one regardless of the
    // umask. The content must reach the disk before the rename, or a crash could leave the final
    // name on an incomplete file.
    if (::fchmod(file.get(), mode) != 0 || ::fsync(file.get()) != 0)
        return fail_with_errno();
    return file.close();
}

/// Makes a rename last. Not every file system can, and the file is in place either way.
void sync_folder_of(const std::filesystem::path& path)
{
    if (const auto folder = FileDescriptor::open(path.has_parent_path() ? path.parent_path() : ".", O_DIRECTORY))
        ::fsync(folder->get());
}

/// Succeeds also when the folder is already there.
IoResult<> make_one_folder(const std::filesystem::path& folder, mode_t mode)
{
    if (::mkdir(folder.c_str(), mode) == 0) {
        // Our own umask would close it further.
        ::chmod(folder.c_str(), mode);
        return {};
    }
    if (errno != EEXIST)
        return fail_with_errno();
    // `mkdir` reports EEXIST also for a plain file of that name.
    if (!is_folder(folder))
        return fail(std::make_error_code(std::errc::not_a_directory));
    return {};
}

} // namespace

IoResult<std::string> read(const std::filesystem::path& path, std::size_t limit)
{
    return TRY(FileDescriptor::open(path, O_RDONLY)).read_up_to(limit);
}

IoResult<> write_atomically(const std::filesystem::path& path, std::string_view content, int mode)
{
    // Lies beside the target, since a rename can't cross file systems. `mkostemp` replaces the six
    // X's in place.
    std::string temporary = path.string() + ".XXXXXX";
    FileDescriptor file{::mkostemp(temporary.data(), O_CLOEXEC)};
    if (!file)
        return fail_with_errno();

    // From here on a failure must reach the `unlink` below instead of returning, or the temporary
    // file would stay behind.
    auto written = fill(std::move(file), content, mode);
    if (written && std::rename(temporary.c_str(), path.c_str()) != 0)
        written = fail_with_errno();
    if (written)
        sync_folder_of(path);
    else
        ::unlink(temporary.c_str());
    return written;
}

IoResult<std::vector<std::filesystem::directory_entry>> list(const std::filesystem::path& folder)
{
    std::vector<std::filesystem::directory_entry> entries;
    std::error_code error;
    // An error ends the loop too, and what was gathered is dropped: the caller gets the whole
    // listing or a failure.
    for (std::filesystem::directory_iterator entry{folder, error}, end; !error && entry != end; entry.increment(error))
        entries.push_back(*entry);
    if (error)
        return fail(error);
    return entries;
}

bool is_file(const std::filesystem::path& path)
{
    std::error_code ignored;
    return std::filesystem::is_regular_file(path, ignored);
}

bool is_folder(const std::filesystem::path& path)
{
    std::error_code ignored;
    return std::filesystem::is_directory(path, ignored);
}

std::optional<FileId> file_id(const std::filesystem::path& path)
{
    struct stat status{};
    if (::stat(path.c_str(), &status) != 0)
        return std::nullopt;
    return FileId{status.st_dev, status.st_ino};
}

// Only adds to the user's umask, which the inner call captures before the stricter one is set: 022
// becomes 077, and 0122 becomes 0177.
void keep_private()
{
    ::umask(users_umask() | 077);
}

mode_t users_umask()
{
    // Read once, by `keep_private` before any other thread runs, and never changed after.
    static const mode_t mask = [] {
        // The umask can only be read by setting it, so it is put straight back.
        const auto set = ::umask(077);
        ::umask(set);
        return set;
    }();
    return mask;
}

IoResult<> make_folders(const std::filesystem::path& path)
{
    // The recursion ends at a folder that exists, or at the empty parent of a relative path such
    // as "a".
    if (path.empty() || is_folder(path))
        return {};
    TRY(make_folders(path.parent_path()));
    return make_one_folder(path, 0755 & ~users_umask());
}

IoResult<> make_private_folder(const std::filesystem::path& folder)
{
    // Only the last folder is private; its missing parents are made as ordinary ones.
    TRY(make_folders(folder.parent_path()));
    TRY(make_one_folder(folder, 0700));
    std::error_code ignored;
    // `make_one_folder` sets the mode only of a folder it made, so one that was already there is
    // closed here.
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all, ignored);
    return {};
}

IoResult<std::filesystem::path> make_temporary_folder(const std::filesystem::path& stem)
{
    std::error_code error;
    const auto place = stem.is_absolute() ? stem : std::filesystem::temp_directory_path(error) / stem;
    if (error)
        return fail(error);
    std::string name = place.string() + "-XXXXXX";
    if (!::mkdtemp(name.data()))
        return fail_with_errno();
    return name;
}

} // namespace files
} // namespace keldora
