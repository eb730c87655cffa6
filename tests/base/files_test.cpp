#include "base/files.hpp"
#include "support/builders.hpp"
#include "support/scratch.hpp"

#include <gtest/gtest.h>
#include <sys/resource.h>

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
    const rlimit tiny{10, usual.rlim_max};
    std::signal(SIGXFSZ, SIG_IGN);
    setrlimit(RLIMIT_FSIZE, &tiny);
    const auto written = files::write_atomically(file, "more than ten bytes");
    setrlimit(RLIMIT_FSIZE, &usual);

    EXPECT_EQ(written.error(), std::errc::file_too_large);
    EXPECT_EQ(must(files::read(file)), "old");
    EXPECT_EQ(std::distance(fs::directory_iterator{folder.path()}, {}), 1);
}

} // namespace
} // namespace keldora::test
