/*
 * Exercises atomic replacement and private permissions on real folders by changing state that
 * belongs to the whole process. One test lowers the file size limit so that a write must fail, and
 * the other clears the umask before the files code sets its own. Limits, signal actions and the
 * umask outlast the call that sets them, so the order of the calls within each test matters.
 */
#include "base/desktop_entry.hpp"
#include "base/files.hpp"
#include "base/process.hpp"
#include "support/builders.hpp"
#include "support/scratch.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>

namespace keldora::test {
namespace {

namespace fs = std::filesystem;

TEST(WriteAtomically, LeavesTheOldContentAndNothingElseWhenTheWriteFails)
{
    const ScratchFolder folder;
    const auto file = folder.write("state.json", "old");
    EXPECT_EQ(fs::status(file).permissions(), fs::perms::owner_read | fs::perms::owner_write);

    rlimit usual{};
    getrlimit(RLIMIT_FSIZE, &usual);
    // The hard limit stays as it was, because a process without privileges couldn't raise it
    // again. The soft limit of 10 bytes lies below the 19 bytes of the new text.
    const rlimit tiny{10, usual.rlim_max};
    // Passing the limit raises SIGXFSZ, which ends the process by default. Once it is ignored, the
    // write fails with an error code instead.
    std::signal(SIGXFSZ, SIG_IGN);
    setrlimit(RLIMIT_FSIZE, &tiny);
    const auto written = files::write_atomically(file, "more than ten bytes");
    setrlimit(RLIMIT_FSIZE, &usual);

    EXPECT_EQ(written.error(), std::errc::file_too_large);
    EXPECT_EQ(must(files::read(file)), "old");
    // The one entry is state.json itself, so a temporary file left behind would make this 2.
    EXPECT_EQ(std::distance(fs::directory_iterator{folder.path()}, {}), 1);
}

TEST(KeepPrivate, ClosesWhatWeMakeToOthersButLeavesTheProgramsWeStartTheUsersUmask)
{
    ::umask(0);
    files::keep_private();
    const ScratchFolder folder;
    const auto mode = [](const fs::path& path) { return fs::status(path).permissions(); };

    must(files::make_private_folder(folder.path() / "share/keldora"));
    // The process's umask is 077 by now, so 0666 becomes 0600.
    must(FileDescriptor::open(folder.path() / "share/keldora/made", O_CREAT | O_WRONLY, 0666));
    must(files::make_folders(folder.path() / "config/autostart"));
    EXPECT_EQ(mode(folder.path() / "share"), fs::perms{0755});
    EXPECT_EQ(mode(folder.path() / "share/keldora"), fs::perms::owner_all);
    EXPECT_EQ(mode(folder.path() / "share/keldora/made"), fs::perms{0600});
    EXPECT_EQ(mode(folder.path() / "config/autostart"), fs::perms{0755});

    const auto started = process::run({"sh", "-c", "umask"}, std::chrono::seconds{10}, {});
    EXPECT_EQ(started.value().output, "0000\n");
    const auto entry = folder.write("tell.desktop", fmt::format("[Desktop Entry]\nType=Application\nName=Tell\n"
                                                                "Exec=sh -c \"umask > {}\"\n",
                                                                (folder.path() / "told").string()));
    must(desktop_entry::launch(entry, {}));
    // The launched program writes its file in its own time, hence the polling.
    EXPECT_TRUE(eventually([&] { return files::read(folder.path() / "told").value_or("") == "0000\n"; }));
    // umask returns the mask it replaces, so this reads the private 077 and also leaves an
    // ordinary 022 to the tests that follow.
    EXPECT_EQ(::umask(022), 077);
}

} // namespace
} // namespace keldora::test
