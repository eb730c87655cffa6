/*
 * Checks which folder is derived from a D-Bus address, so that it matches the one WebKit binds
 * into its sandbox.
 */
#include "desktop/pages/sandbox.hpp"

#include <gtest/gtest.h>

namespace keldora::test {
namespace {

TEST(BoundBusFolder, IsTheFolderThatWebKitBindsForTheAddress)
{
    // The path runs from "path=" to the next comma, wherever that key stands, and its last part is
    // dropped. A semicolon ends nothing, so a list of two gives one odd folder. A bare "bus" has
    // no parent and gives ".". The other kinds of unix address give no folder, and neither does a
    // list that begins with tcp, though a unix path follows.
    const std::pair<std::string_view, std::optional<std::filesystem::path>> cases[] = {
        {"unix:path=/run/user/1000/bus", "/run/user/1000"},
        {"unix:path=/run/user/1000/bus,guid=0123456789abcdef", "/run/user/1000"},
        {"unix:guid=0123456789abcdef,path=/tmp/dbus/bus", "/tmp/dbus"},
        // WebKit neither unescapes nor splits a list, so it binds folders that may well not exist.
        {"unix:path=/tmp/with%20space/bus", "/tmp/with%20space"},
        {"unix:path=/run/a/bus;unix:path=/run/b/bus", "/run/a/bus;unix:path=/run/b"},
        {"unix:path=bus", "."},
        {"unix:abstract=/tmp/dbus-abc", std::nullopt},
        {"unix:dir=/tmp/missing", std::nullopt},
        {"unix:tmpdir=/tmp/missing", std::nullopt},
        {"tcp:host=127.0.0.1,port=9;unix:path=/run/a/bus", std::nullopt},
        {"autolaunch:", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [address, folder] : cases)
        EXPECT_EQ(desktop::bound_bus_folder(address), folder) << address;
}

} // namespace
} // namespace keldora::test
