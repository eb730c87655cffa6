/*
 * Saves settings as a page would and checks what follows from them: what the shell is told to do,
 * the login entry on disk, and the state that reaches the pages. The records of the shell and of
 * the states are emptied when taken, so each check sees only what the latest save caused.
 */
#include "app/app_fixture.hpp"
#include "base/files.hpp"
#include "base/process.hpp"

namespace keldora::test {
namespace {

using testing::ElementsAre;
using testing::StartsWith;

class SaveSettings : public AppTest {
protected:
    const std::filesystem::path entry = home / ".config/autostart/app.keldora.desktop";
};

TEST_F(SaveSettings, TouchesTheTaskbarOnlyWhenThatChanged)
{
    must(set({{"appearance", "dark"}}));
    EXPECT_THAT(shell.actions.take(), ElementsAre("theme dark"));
    EXPECT_EQ(states.take().at(0)["settings"]["appearance"], "dark");

    must(set({{"menu_bar_only", true}}));
    EXPECT_THAT(shell.actions.take(), ElementsAre("theme dark", "out of taskbar", "show"));
    must(set({{"menu_bar_only", false}}));
    EXPECT_THAT(shell.actions.take(), ElementsAre("theme dark", "into taskbar", "show"));
}

TEST_F(SaveSettings, ThePagesAreToldOnceTheSettingsAreInForce)
{
    // Shared with the handler, which stays with the application and may outlive this test's
    // locals.
    const auto done_when_told = std::make_shared<std::vector<std::vector<std::string>>>();
    // Takes the shell's actions at the moment the pages are told. Had they been told too early,
    // the inner list would lack some of the three.
    app().on.refreshed.add(
        [this, done_when_told](const engine::UiState&) { done_when_told->push_back(shell.actions.take()); });
    must(set({{"menu_bar_only", true}}));
    EXPECT_THAT(*done_when_told, ElementsAre(ElementsAre("theme system", "out of taskbar", "show")));
}

TEST_F(SaveSettings, TheSameSettingsAgainOnlySetTheThemeAndTellThePages)
{
    // Clears what came before, so that the counts below belong to this save alone.
    shell.actions.take();
    states.take();

    must(set(Json::object()));
    EXPECT_THAT(shell.actions.take(), ElementsAre("theme system"));
    EXPECT_EQ(states.take().size(), 1);
    EXPECT_FALSE(exists(entry));
}

TEST_F(SaveSettings, TakesTheValuesAsAListInTheOrderOfTheirFields)
{
    // The three values fill the first three fields, and the fields after them keep their defaults.
    must(call("save_settings", {{"settings", {5, false, "07:30"}}}));
    EXPECT_EQ(app().engine.settings(),
              (Settings{.first_warning_days = 5, .final_warning = false, .notify_at = time_of_day(7, 30)}));
    EXPECT_FALSE(call("save_settings", {{"settings", std::vector(21, 1)}}));
}

TEST_F(SaveSettings, SwitchingSubscriptionsOnReadsTheMailAgain)
{
    const auto inbox = add_source("thunderbird");
    must(set({{"subscriptions", true}}));

    ASSERT_TRUE(eventually([&] { return reads.size() > 0; }));
    EXPECT_EQ(reads.take().front(), inbox);
}

TEST_F(SaveSettings, TheLoginEntryStartsTheProgramHiddenFromAnyFolder)
{
    // The folder's name has a space, quotes, a dollar sign, backticks and a backslash, which a
    // desktop entry must escape in its command. The script writes down its arguments, which shows
    // that it was found and started with --hidden.
    program = home.write(R"(my "apps" $HOME `a\b`/keldora)", "#!/bin/sh\necho \"$@\" > ~/started\n", 0700);
    launch();

    must(set({{"launch_at_login", true}}));
    const auto run = [](const process::Command& command) {
        return process::run(command, std::chrono::minutes{1}, {}).value().status;
    };
    EXPECT_EQ(run({"desktop-file-validate", entry}), 0);
    EXPECT_EQ(run({"gio", "launch", entry}), 0);
    EXPECT_TRUE(eventually([&] { return files::read(home / "started") == "--hidden\n"; }));

    must(set({{"launch_at_login", false}}));
    EXPECT_FALSE(exists(entry));
}

TEST_F(SaveSettings, ALoginEntryThatFailsKeepsItsOldValueAndAppliesTheRest)
{
    // With a file where the folder should be, the entry can't be created.
    home.write(".config/autostart", "a file in the folder's place");

    EXPECT_THAT(error_of(set({{"launch_at_login", true}, {"appearance", "light"}})),
                StartsWith("Keldora couldn't switch launching at login on: "));

    // Despite the error the pages get a new state, with the failed setting as it was and the other
    // one changed.
    const auto shown = states.take().back()["settings"];
    EXPECT_EQ(shown["launch_at_login"], false);
    EXPECT_EQ(shown["appearance"], "light");
    EXPECT_THAT(shell.actions.take(), ElementsAre("theme light"));
}

TEST_F(SaveSettings, TheDemoLeavesTheLoginAlone)
{
    launch({.demo = true});
    must(set({{"launch_at_login", true}}));

    // The demo keeps the setting, so the switch appears to work, but writes no entry.
    EXPECT_TRUE(app().engine.settings().launch_at_login);
    EXPECT_FALSE(exists(entry));
}

} // namespace
} // namespace keldora::test
