/*
 * Decides whether the program's folder may give way to a new release, and exchanges the two. A
 * folder qualifies by its exact contents, its owner and its write access. The archive is unpacked
 * into a temporary folder next to it, checked for a program that can be started, and then swapped
 * in with a single rename, after which the temporary folder is deleted.
 */
#include "app/update/installation.hpp"

#include "app/update/unpack.hpp"
#include "base/files.hpp"
#include "base/program.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <set>

namespace keldora::app::update {
namespace {

/// What packaging/CMakeLists.txt puts there. The Debian package leaves the last two out.
bool holds_just_a_release(const std::filesystem::path& folder)
{
    const std::set<std::string> release{"keldora",   "keldora-helper", "keldora-widget",
                                        "installed", "install.sh",     "share"};
    std::set<std::string> present;
    for (const auto& entry : files::list(folder).value_or(std::vector<std::filesystem::directory_entry>{}))
        present.insert(entry.path().filename());
    // Equality, not inclusion: one extra file or one missing name disqualifies the folder. A
    // folder that can't be listed counts as empty and fails as well.
    return present == release;
}

// The parent must be writable too, as the temporary folder is made there and the exchange changes
// the parent's entry.
bool is_own(const std::filesystem::path& folder)
{
    struct stat status{};
    return ::stat(folder.c_str(), &status) == 0 && status.st_uid == ::geteuid() &&
           ::access(folder.c_str(), W_OK) == 0 && ::access(folder.parent_path().c_str(), W_OK) == 0;
}

Result<> unpack_and_exchange(const std::filesystem::path& folder, std::string_view archive,
                             const std::filesystem::path& staging)
{
    TRY(unpack(archive, staging));

    const auto unpacked = staging / "keldora";
    const auto program = unpacked / "keldora";
    // This has to come before the exchange: afterwards the old version lies in `staging`, which
    // `replace` deletes.
    if (!base::is_installed(program) || !files::is_file(program) || ::access(program.c_str(), X_OK) != 0)
        return fail("the archive holds no program to start");

    if (::renameat2(AT_FDCWD, unpacked.c_str(), AT_FDCWD, folder.c_str(), RENAME_EXCHANGE) != 0)
        return fail("the folders can't be exchanged: {}", fail_with_errno().value().message());
    return {};
}

} // namespace

bool can_replace(const std::filesystem::path& folder)
{
    return holds_just_a_release(folder) && is_own(folder);
}

Result<> replace(const std::filesystem::path& folder, std::string_view archive)
{
    // Beside the folder, since only within one file system can two be exchanged.
    const auto staging = files::make_temporary_folder(folder.parent_path() / ".keldora-update");
    if (!staging)
        return fail("no folder to unpack into: {}", staging.error().message());

    // The outcome is kept rather than passed on with TRY, so that the clean-up below also runs
    // after a failure.
    auto outcome = unpack_and_exchange(folder, archive, *staging);

    // It now holds the old version, or what there is of the new one.
    std::error_code ignored;
    std::filesystem::remove_all(*staging, ignored);
    return outcome;
}

} // namespace keldora::app::update
