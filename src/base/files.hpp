#pragma once

#include "base/result.hpp"

#include <sys/types.h>

#include <cstddef>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

namespace keldora {

/// The outcome of a system call. Callers put its `message()` into a sentence of their own.
template <class T = void>
using IoResult = Result<T, std::error_code>;

/// `errno` as a failure to return.
[[nodiscard]] tl::unexpected<std::error_code> fail_with_errno();

/// An open descriptor, closed when it goes.
class FileDescriptor {
public:
    FileDescriptor() = default;
    explicit FileDescriptor(int descriptor) : descriptor_{descriptor} {}
    FileDescriptor(FileDescriptor&& other) noexcept : descriptor_{other.release()} {}
    FileDescriptor& operator=(FileDescriptor other) noexcept
    {
        std::swap(descriptor_, other.descriptor_);
        return *this;
    }
    ~FileDescriptor();

    /// Always close-on-exec. A new file is its owner's alone unless `mode` says otherwise.
    [[nodiscard]] static IoResult<FileDescriptor> open(const std::filesystem::path& path, int flags, int mode = 0600);

    explicit operator bool() const { return descriptor_ >= 0; }
    [[nodiscard]] int get() const { return descriptor_; }
    [[nodiscard]] int release() { return std::exchange(descriptor_, -1); }

    /// Reads until `limit` bytes have come or the file ends.
    [[nodiscard]] IoResult<std::string> read_up_to(std::size_t limit) const;
    [[nodiscard]] IoResult<> write_all(std::string_view bytes) const;
    /// For files that were written: some file systems report a full disk only now.
    [[nodiscard]] IoResult<> close();

private:
    int descriptor_ = -1;
};

namespace files {

inline constexpr int owner_only = 0600;

/// The file's content, or its first `limit` bytes.
[[nodiscard]] IoResult<std::string> read(const std::filesystem::path& path,
                                         std::size_t limit = std::numeric_limits<std::size_t>::max());

/// Replaces the file in one step that survives a crash: it holds either its old content or the new.
[[nodiscard]] IoResult<> write_atomically(const std::filesystem::path& path, std::string_view content,
                                          int mode = owner_only);

/// What the folder holds, in the order that the system lists it.
[[nodiscard]] IoResult<std::vector<std::filesystem::directory_entry>> list(const std::filesystem::path& folder);

// Both follow symbolic links, and are false for what cannot be looked at.
[[nodiscard]] bool is_file(const std::filesystem::path& path);
[[nodiscard]] bool is_folder(const std::filesystem::path& path);

/// Which file a path leads to: the same for two paths just when they lead to one file.
struct FileId {
    dev_t device = 0;
    ino_t inode = 0;

    bool operator==(const FileId&) const = default;
};

/// None when the path leads nowhere, or to what cannot be looked at.
[[nodiscard]] std::optional<FileId> file_id(const std::filesystem::path& path);

/// Makes what this program, and the processes that its libraries start, create the user's alone whatever
/// the umask. The programs it starts itself get the user's umask back. First thing in `main`, before any
/// thread starts.
void keep_private();

/// The umask that the user started this program with.
[[nodiscard]] mode_t users_umask();

/// Makes the folder, with any missing parents, and closes it to other users where it can: a folder that is
/// someone else's, or on a disk without owners, keeps its permissions and is used all the same.
[[nodiscard]] IoResult<> make_private_folder(const std::filesystem::path& folder);

/// Makes the missing folders of `path` as the user's umask would, but never wider than 0755: they are
/// the user's ordinary folders, such as those of their settings, which others may see into.
[[nodiscard]] IoResult<> make_folders(const std::filesystem::path& path);

/// A new folder that is closed to other users, named `stem` and something that nobody can guess.
/// A relative `stem` lies in the system's temporary folder.
[[nodiscard]] IoResult<std::filesystem::path> make_temporary_folder(const std::filesystem::path& stem);

} // namespace files
} // namespace keldora
