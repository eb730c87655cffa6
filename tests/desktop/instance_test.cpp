/*
 * Checks that two runs of the program on one data folder find each other, and that only one holds
 * the folder at a time. The name is derived from the folder, the claim is an object that holds it
 * for as long as it lives.
 */
#include "desktop/instance.hpp"
#include "support/builders.hpp"
#include "support/scratch.hpp"

#include <gmock/gmock.h>

namespace keldora::test {
namespace {

TEST(Instance, IsNamedByItsFolderHoweverThatIsSpelled)
{
    const ScratchFolder home;
    // Taken before the folder exists, since a first run asks for the name that early; making the
    // folder must not change it.
    const auto before_it_exists = desktop::instance_name(home / "data");
    create_directory(home / "data");
    create_directory_symlink(home / "data", home / "link");

    for (const char* const spelling : {"data", "data/", "./data", "link"})
        EXPECT_EQ(desktop::instance_name(home / spelling), before_it_exists) << spelling;
    EXPECT_NE(desktop::instance_name(home / "other"), before_it_exists);
}

TEST(Instance, HasItsFolderToItselfUntilItLetsGo)
{
    const ScratchFolder home;
    auto first = must(desktop::claim_folder(home / "data"));
    // Refused even within one process, so the claim isn't tied to the process that holds it.
    EXPECT_THAT(error_of(desktop::claim_folder(home / "data")), testing::StartsWith("Keldora is already running"));

    // Assigning an empty claim destroys the held one, which lets the folder go.
    first = {};
    EXPECT_TRUE(desktop::claim_folder(home / "data"));
}

TEST(Instance, UsesAFolderWhosePermissionsItCannotChange)
{
    // A folder that the kernel provides and whose mode can't be changed. Failing to set the
    // permissions must not fail the claim.
    EXPECT_TRUE(desktop::claim_folder("/proc/self/fdinfo"));

    const ScratchFolder home;
    // The parent is a plain file, so no folder can be made there.
    const auto in_a_file = home.write("file", "") / "data";
    EXPECT_THAT(error_of(desktop::claim_folder(in_a_file)), testing::StartsWith("Keldora can't use its folder: "));
}

} // namespace
} // namespace keldora::test
