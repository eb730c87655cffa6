/*
 * Runs a test's work in a forked child that mounts a tmpfs of a given size over a temporary
 * folder, inside a mount namespace of its own. The child's text comes back through a pipe, which
 * the parent drains before it reaps the child and removes the folder. The helpers that fill or
 * remount the folder act on that mount, so they belong inside the work.
 */
#include "support/small_filesystem.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <vector>

namespace keldora::test {
namespace {

void write_file(const char* path, const std::string& content)
{
    std::ofstream{path} << content;
}

/// Root needs only a mount namespace; anybody else becomes root of a user namespace first.
bool enter_namespaces()
{
    // Both ids are read before `unshare`: in a new user namespace without a mapping, the calls
    // would give the overflow id instead.
    const uid_t uid = ::getuid();
    const gid_t gid = ::getgid();
    if (uid == 0)
        return ::unshare(CLONE_NEWNS) == 0;
    if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
        return false;
    // Without privileges outside, the kernel accepts a `gid_map` only after `setgroups` has been
    // denied.
    write_file("/proc/self/setgroups", "deny");
    // Maps one id to itself, as in "1000 1000 1". The user keeps their number; the right to mount
    // comes from the capabilities that the namespace's creator holds in it.
    write_file("/proc/self/uid_map", std::to_string(uid) + " " + std::to_string(uid) + " 1");
    write_file("/proc/self/gid_map", std::to_string(gid) + " " + std::to_string(gid) + " 1");
    return true;
}

std::string run_child(const std::filesystem::path& folder, std::uintmax_t bytes,
                      const std::function<std::string(const std::filesystem::path&)>& work)
{
    // Where "/" is a shared mount, a new mount would spread to the parent's namespace too; making
    // the whole tree private stops that.
    if (!enter_namespaces() || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return std::string{"no namespace: "} + std::strerror(errno);
    const auto options = "size=" + std::to_string(bytes) + ",mode=0700";
    if (::mount("keldora-test", folder.c_str(), "tmpfs", 0, options.c_str()) != 0)
        return std::string{"no file system: "} + std::strerror(errno);
    return work(folder);
}

} // namespace

std::string in_small_filesystem(std::uintmax_t bytes,
                                const std::function<std::string(const std::filesystem::path&)>& work)
{
    // `mkdtemp` replaces the X's in place, so this has to be a writable array.
    char name[] = "/tmp/keldora-disk-XXXXXX";
    int ends[2];
    if (!::mkdtemp(name) || ::pipe(ends) != 0)
        throw std::runtime_error{std::string{"no folder or pipe: "} + std::strerror(errno)};
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(ends[0]);
        // The child must never return into the test runner, which would go on with the next tests.
        std::string said;
        try {
            said = run_child(name, bytes, work);
        } catch (const std::exception& error) {
            said = std::string{"failed: "} + error.what();
        }
        // The child's failed checks are its own, and would be lost with it: the parent hears of them in what it says.
        if (testing::Test::HasFailure())
            said += " (a check failed in the child)";
        std::ignore = ::write(ends[1], said.data(), said.size());
        ::_exit(0);
    }
    ::close(ends[1]);
    std::string said;
    std::vector<char> part(4096);
    // The parent has closed its own writing end, so `read` gives 0 once the child is gone. Reading
    // comes before `waitpid`, as a child with more text than the pipe holds would otherwise wait
    // for ever.
    for (ssize_t got = 0; (got = ::read(ends[0], part.data(), part.size())) > 0;)
        said.append(part.data(), static_cast<std::size_t>(got));
    ::close(ends[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status))
        said += " (the child ended by a signal)";
    ::rmdir(name);
    return said;
}

void make_read_only(const std::filesystem::path& folder)
{
    // A remount as read-only is refused while a file in it is open for writing, so `work` has to
    // close its files first.
    if (::mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0)
        throw std::runtime_error{std::string{"can't make it read-only: "} + std::strerror(errno)};
}

void make_writable(const std::filesystem::path& folder)
{
    // The new flags replace the old ones, so leaving out `MS_RDONLY` is what lifts it. The size
    // stays as it was mounted.
    if (::mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT, nullptr) != 0)
        throw std::runtime_error{std::string{"can't make it writable: "} + std::strerror(errno)};
}

void fill_up(const std::filesystem::path& folder)
{
    const int file = ::open((folder / "ballast").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const std::vector<char> block(4096, 'x');
    // A short write still counts as progress; the loop ends when not one more byte is taken.
    while (::write(file, block.data(), block.size()) > 0) {
    }
    ::close(file);
}

} // namespace keldora::test
