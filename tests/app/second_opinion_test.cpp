/*
 * Scans a small Thunderbird mailbox with the helper program as judge, once with no model to reach
 * and once with a scripted one, and compares the trials that end up stored. The fixture writes the
 * profile into the test's home and points the program at it through the environment; scan() then
 * reads it and describes each stored trial in a line.
 */
#include "app/app_fixture.hpp"
#include "app/helper/helper_judge.hpp"
#include "base/text.hpp"
#include "support/mail.hpp"
#include "support/programs.hpp"
#include "support/scripted_model.hpp"

namespace keldora::test {
namespace {

using testing::UnorderedElementsAre;

/// A real mailbox, scanned with the real helper.
class SecondOpinion : public AppTest {
protected:
    SecondOpinion()
    {
        const auto mail = [&](std::string_view service, std::string_view subject, std::string_view body) {
            // Signed by its sender, as the reader's own server found, and sent to the reader: only such mail starts
            // anything running.
            return mbox_entry(fmt::format("Authentication-Results: mx.google.com; dkim=pass header.d={0}.example\n"
                                          "From: {0} <hello@{0}.example>\nTo: me@gmail.com\nDate: {1}\n"
                                          "Subject: {2}\n\n{3}\n",
                                          service, date_header(utc("2026-12-18 09:00")), subject, body));
        };
        home.write("thunderbird/me.default/prefs.js",
                   "user_pref(\"mail.identity.id1.useremail\", \"me@gmail.com\");\n");
        // Thunderbird keeps an .msf index beside each mailbox file, so the profile has one too,
        // though empty.
        home.write("thunderbird/me.default/Mail/Local Folders/Inbox.msf", "");
        const auto inbox = home.write(
            "thunderbird/me.default/Mail/Local Folders/Inbox",
            mail("Doubtful", "Your free trial has started", "Enjoy your free trial, and note 2 January 2027.") +
                mail("Advert", "Good news", "Your free trial has started. Enjoy your free trial! Unsubscribe here."));
        // Gives the file the time of its mails, not that of the real day on which the test runs.
        std::filesystem::last_write_time(inbox, std::chrono::file_clock::from_sys(utc("2026-12-18 09:00")));
    }

    std::vector<std::string> scan()
    {
        app::HelperJudge real_judge{built_program("keldora-helper")};
        engine::Scanner{app().engine, real_judge, engine::scan::real_sources(data_folder, clock)}.scan_task(
            add_source("thunderbird"), {});

        std::vector<std::string> found;
        for (const Trial& trial : must(app().engine.trials()).trials)
            found.push_back(fmt::format("{}: {}, ends {}, costs {}", trial.service, name_of(trial.status),
                                        json::write(trial.ends_on), json::write(trial.price_minor)));
        return found;
    }

    // Both variables last as long as the fixture, so they are in force before a scan begins.
    ScopedVariable zone{"TZ", "UTC"};
    ScopedVariable root{"KELDORA_THUNDERBIRD_ROOT", home / "thunderbird"};
};

TEST_F(SecondOpinion, WithoutAModelTheRulesDecideAlone)
{
    // Nothing listens on a free port, so the model can't be reached and the rules' findings stay
    // "detected".
    const ScopedVariable switched_off{"KELDORA_MODEL_URL", fmt::format("http://127.0.0.1:{}", free_port())};
    EXPECT_THAT(scan(), UnorderedElementsAre(R"(Doubtful: detected, ends "2027-01-02", costs null)",
                                             "Advert: detected, ends null, costs null"));
}

TEST_F(SecondOpinion, RaisesADoubtfulMailDropsAnAdvertAndInventsNoPrice)
{
    using Model = ScriptedModel;
    const auto advert = Model::always(Model::sorted_as(an_advert), Model::signed_up(false));
    // The model claims a price of 49, which the mail doesn't mention, so the trial is still
    // expected to cost null.
    const auto trial = Model::always(Model::sorted_as(a_trial), Model::signed_up(true), Model::facts("2027-01-02", 49));
    const Model model{[&](const std::string& question, const std::string& prompt) {
        // Tells the two mails apart by the sender's line in the prompt. Doubtful rises to active,
        // and Advert isn't stored at all.
        return (text::contains(prompt, "From: Advert") ? advert : trial)(question, prompt);
    }};
    EXPECT_THAT(scan(), UnorderedElementsAre(R"(Doubtful: active, ends "2027-01-02", costs null)"));
}

} // namespace
} // namespace keldora::test
