/*
 * Checks what the store says and keeps when its filesystem is full or may not be written. Each
 * case runs inside a small filesystem and returns one string with all that it saw, which is then
 * compared outside. Both faults are named when the store is opened and can also be asked for later
 * through refusal().
 */
#include "store/trials.hpp"
#include "support/builders.hpp"
#include "support/small_filesystem.hpp"

#include <gtest/gtest.h>

namespace keldora::test {
namespace {

// One MiB has room for a new database with a short record, and is small enough to fill up quickly.
constexpr std::uintmax_t small = 1024 * 1024;
constexpr auto disk_full = "The disk is full, so Keldora can't save what changed. Free some space and try again.";

TEST(StoreFaults, AFullDiskIsNamedAtOpeningAndWhileWritingAndLosesNothingSaved)
{
    EXPECT_EQ(in_small_filesystem(small,
                                  [](const std::filesystem::path& folder) {
                                      // The disk is full before there is any database, so opening
                                      // is what fails.
                                      fill_up(folder);
                                      return error_of(store::open(folder / "keldora.db"));
                                  }),
              disk_full);

    EXPECT_EQ(in_small_filesystem(small,
                                  [](const std::filesystem::path& folder) {
                                      auto store = must(store::open(folder / "keldora.db"));
                                      must(store::save_trial(store, trial("Figma", "2026-12-31")));
                                      fill_up(folder);
                                      auto big = trial("Notion", "2027-01-31");
                                      // The note alone needs 256 KiB, so the record cannot fit
                                      // into space that the database already holds.
                                      big.notes = std::string(256 * 1024, 'n');
                                      const auto refused = error_of(store::save_trial(store, big));
                                      // The failed save must also be remembered by the store, in
                                      // the same words. Without a refusal the default error's text
                                      // would show up here and fail the comparison.
                                      const std::string noted = store.refusal().value_or(store::StoreError{});
                                      // Frees the disk again. The next save has to succeed on the
                                      // same open store, and its success has to clear the refusal.
                                      std::filesystem::remove(folder / "ballast");
                                      const auto kept = must(store::list_trials(store));
                                      must(store::save_trial(store, trial("Canva", "2027-01-31")));
                                      return refused + " | " + noted + " | " + std::to_string(kept.size()) + " " +
                                             kept.at(0).service + (store.refusal() ? ", still refused" : "");
                                  }),
              fmt::format("{0} | {0} | 1 Figma", disk_full));
}

TEST(StoreFaults, AFolderThatCantBeWrittenIsNamedAndWhatItHoldsIsRead)
{
    // Without a database, opening fails. With one it succeeds, the store carries the refusal, and
    // the saved record can still be listed.
    for (const bool has_database : {false, true}) {
        const auto said = in_small_filesystem(small, [&](const std::filesystem::path& folder) {
            if (has_database) {
                // The store lives in this block alone, so it is closed before the folder becomes
                // read-only.
                auto store = must(store::open(folder / "keldora.db"));
                must(store::save_trial(store, trial("Figma", "2026-12-31")));
            }
            make_read_only(folder);
            auto opened = store::open(folder / "keldora.db");
            if (!opened)
                return folder.string() + "|" + error_of(opened);
            const std::string refused = opened->refusal().value_or(store::StoreError{});
            return folder.string() + "|" + refused + " " + must(store::list_trials(*opened)).at(0).service;
        });
        // The folder's path is known only inside the filesystem, so the case sends it along in
        // front of the first bar.
        const auto folder = said.substr(0, said.find('|'));
        EXPECT_EQ(said.substr(said.find('|') + 1), "Keldora may not write in its folder " + folder +
                                                       ". Allow it, then try again." + (has_database ? " Figma" : ""))
            << has_database;
    }
}

} // namespace
} // namespace keldora::test
