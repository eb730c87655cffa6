/*
 * Checks the file that remembers which notifications are on screen, so that a later run can tell
 * what they were about. Entries are saved together with the id of the session's bus and come back
 * only for that same id. Anything unreadable counts as no entries, not as an error.
 */
#include "desktop/notifications/shown_file.hpp"
#include "support/scratch.hpp"

#include <gmock/gmock.h>

namespace keldora::test {
namespace {

using testing::ElementsAre;
using testing::Field;
using testing::IsEmpty;

const desktop::ShownNotification reminder{
    .server = ":1.4", .number = 7, .notification = {.id = "12:final", .trials = {12}}};

TEST(ShownFile, TellsTheNextRunWhatTheNumbersOnItsBusStandFor)
{
    const ScratchFolder folder;
    ASSERT_TRUE(desktop::ShownFile{folder.path()}.save("bus-a", {&reminder, 1}));

    // A second object on the same folder, so what it finds can only have come from the disk.
    const auto found = desktop::ShownFile{folder.path()}.load("bus-a");
    EXPECT_THAT(found, ElementsAre(AllOf(Field(&desktop::ShownNotification::server, ":1.4"),
                                         Field(&desktop::ShownNotification::number, 7U))));
    EXPECT_THAT(found.front().notification.trials, ElementsAre(12));
    EXPECT_EQ(found.front().notification.id, "12:final");
    // Another session's bus gives the same names and numbers to others.
    EXPECT_THAT(desktop::ShownFile{folder.path()}.load("bus-b"), IsEmpty());
}

TEST(ShownFile, HoldsNoneWhenItCantBeRead)
{
    const ScratchFolder folder;
    // In turn: an empty file, text cut short, a negative number, an object where a list belongs,
    // and bytes that aren't text. A damaged entry yields an empty list, with no part of it kept.
    const std::string_view contents[] = {
        "",
        R"({"bus":"bus-a","shown":[{"server":":1.4","number":7,"id":"12:final")",
        R"({"bus":"bus-a","shown":[{"server":":1.4","number":-7,"id":"12:final","trials":[12],"reminder":true}]})",
        R"({"bus":"bus-a","shown":{}})",
        "\x89PNG",
    };
    for (const auto content : contents) {
        folder.write("shown-notifications.json", content);
        EXPECT_THAT(desktop::ShownFile{folder.path()}.load("bus-a"), IsEmpty()) << content;
    }

    // The demo keeps nothing.
    EXPECT_TRUE(desktop::ShownFile{std::nullopt}.save("bus-a", {&reminder, 1}));
    // Without a folder, saving reports success and loading finds nothing, so callers need no case
    // of their own for it.
    EXPECT_THAT(desktop::ShownFile{std::nullopt}.load("bus-a"), IsEmpty());
}

} // namespace
} // namespace keldora::test
