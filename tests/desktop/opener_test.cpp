#include "base/environment.hpp"
#include "base/files.hpp"
#include "desktop/xdg_opener.hpp"
#include "support/scratch.hpp"

#include <gtest/gtest.h>

namespace keldora::test {
namespace {

class XdgOpening : public testing::Test {
protected:
    /// Opens `target` with an xdg-open that notes its arguments and then does `rest`.
    bool open(const std::string& target, std::string_view rest = "")
    {
        // printf repeats its format for each argument, so two arguments would be noted as
        // "[a][b]". Mode 0700 makes the script one that can be run.
        folder.write("xdg-open", fmt::format("#!/bin/sh\nprintf '[%s]' \"$@\" > \"$0.got\"\n{}\n", rest), 0700);
        return desktop::XdgOpener{}.open(target, {});
    }

    std::string arguments() const { return files::read(folder / "xdg-open.got").value_or("not run"); }

    // Must be declared before `path`, whose value is built from this folder: members are
    // initialised in the order of declaration.
    ScratchFolder folder;
    ScopedVariable path{"PATH", folder.path().string() + ":" + base::environment("PATH").value_or("")};
    ScopedVariable with_browser{"KELDORA_NO_BROWSER", std::nullopt};
};

TEST_F(XdgOpening, HandsOverOneArgumentThatNoShellHasSeen)
{
    EXPECT_TRUE(open("https://example.org/a b;$(id)"));
    EXPECT_EQ(arguments(), "[https://example.org/a b;$(id)]");
}

TEST_F(XdgOpening, RefusesWhatCouldPassForSomethingElse)
{
    using namespace std::string_literals;
    for (const auto& target : {""s, "--manual"s, "./file"s, "https://a\nb"s, "https://a\0b"s})
        EXPECT_FALSE(open(target)) << target;
    EXPECT_EQ(arguments(), "not run");
}

TEST_F(XdgOpening, FailsOnlyWhenTheProgramDoesSoAtOnce)
{
    EXPECT_FALSE(open("https://example.org", "exit 3"));
    // The script runs until its own file is gone, which happens when the scratch folder is removed
    // after the test. The opener must report success while it still runs, and the later exit code
    // 3 comes too late to count.
    EXPECT_TRUE(open("https://example.org", "while [ -e \"$0\" ]; do sleep 0.1; done; exit 3"));
}

TEST_F(XdgOpening, OnlySaysWhatItWouldOpenWhenToldTo)
{
    // Takes the place of the fixture's setting, which clears this variable in case the environment
    // has it.
    const ScopedVariable no_browser{"KELDORA_NO_BROWSER", ""};
    testing::internal::CaptureStderr();
    EXPECT_TRUE(open("https://example.org"));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "would open https://example.org\n");
    EXPECT_EQ(arguments(), "not run");
}

} // namespace
} // namespace keldora::test
