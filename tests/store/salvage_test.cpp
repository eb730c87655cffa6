#include "base/files.hpp"
#include "store/events.hpp"
#include "store/salvage.hpp"
#include "store/trials.hpp"
#include "store/values.hpp"
#include "support/builders.hpp"
#include "support/scratch.hpp"

#include <gtest/gtest.h>

#include <random>

namespace keldora::test {
namespace {

constexpr int trial_count = 62;

/// A database of many trials on many pages, and the settings.
struct Saved {
    Saved()
    {
        auto store = must(store::open(file));
        for (int number = 1; number <= trial_count; ++number) {
            auto record = trial(fmt::format("Service {}", number), "2026-12-31");
            record.notes = std::string(600, 'n');
            must(store::save_trial(store, record));
        }
        auto settings = Settings{};
        settings.first_warning_days = 5;
        must(store::save_settings(store, settings));
        must(store.execute("PRAGMA wal_checkpoint(TRUNCATE)"));
    }

    /// Writes `damage` over the file, and gives what it then holds.
    std::string damage(const std::function<void(std::string&)>& how)
    {
        auto content = must(files::read(file));
        how(content);
        must(files::write_atomically(file, content));
        return content;
    }

    ScratchFolder folder;
    std::filesystem::path file = folder / "keldora.db";
};

class Salvaging : public testing::Test, protected Saved {};

TEST_F(Salvaging, KeepsWhatCanBeReadAndTheDamagedFileAsItWas)
{
    std::mt19937 random{19};
    const std::pair<std::string_view, std::function<void(std::string&)>> cases[] = {
        {"cut in half", [](std::string& content) { content.resize(content.size() / 2); }},
        {"random bytes in the middle",
         [&](std::string& content) {
             for (std::size_t at = content.size() / 2; at < content.size() / 2 + 4 * 4096; ++at)
                 content[at] = static_cast<char>(random());
         }},
    };
    for (const auto& [what, how] : cases) {
        SCOPED_TRACE(what);
        Saved fresh;
        const auto damaged = fresh.damage(how);
        {
            auto opened = store::open(fresh.file);
            EXPECT_TRUE(!opened || must(store::is_damaged(*opened)));
        }

        const auto saved = must(store::salvage(fresh.file));
        EXPECT_EQ(saved.damaged, fresh.folder / "keldora.damaged.db");
        EXPECT_TRUE(must(files::read(saved.damaged)) == damaged);

        auto store = must(store::open(fresh.file));
        EXPECT_FALSE(must(store::is_damaged(store)));
        const auto trials = must(store::list_trials(store));
        EXPECT_GT(trials.size(), 5U);
        EXPECT_LT(trials.size(), std::size_t{trial_count});
        const auto settings = must(store.value<std::int64_t>("SELECT count(*) FROM settings"));
        EXPECT_EQ(saved.records, static_cast<std::int64_t>(trials.size()) + settings);
        EXPECT_EQ(must(store::load_settings(store)).first_warning_days, settings ? 5 : 3);
        EXPECT_EQ(must(store::next_id(store, "trial")), trial_count + 1) << "no id is given twice";
    }
}

TEST_F(Salvaging, AFileThatIsNoDatabaseGivesAnEmptyOneAndIsNeverOverwritten)
{
    const auto noise = damage([](std::string& content) { content.assign(8192, 'x'); });
    EXPECT_EQ(error_of(store::open(file)), "Keldora's database is damaged: file is not a database");

    const auto saved = must(store::salvage(file));
    EXPECT_EQ(saved.records, 0);
    EXPECT_TRUE(must(files::read(saved.damaged)) == noise);
    {
        auto store = must(store::open(file));
        EXPECT_TRUE(must(store::list_trials(store)).empty());
    }

    // A second damage in a row keeps the first damaged file too.
    damage([](std::string& content) { content.assign(8192, 'y'); });
    EXPECT_EQ(must(store::salvage(file)).damaged, folder / "keldora.damaged-2.db");
    EXPECT_TRUE(must(files::read(folder / "keldora.damaged.db")) == noise);
}

} // namespace
} // namespace keldora::test
