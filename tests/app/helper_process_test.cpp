/*
 * Runs the judge, the one-off question and the widget's publishing against shell scripts that
 * stand in for the helper program. A test writes a script into a scratch folder, lets the code
 * start it, and compares what came back with the request lines the script recorded. The two sides
 * share plain files there: `requests` holds what `take` read, and `pid` the number of the script's
 * process. Writing a new helper empties `requests`, so a test has to look at it before installing
 * the next script.
 */
#include "app/helper/helper_judge.hpp"
#include "app/helper/helper_process.hpp"
#include "app/helper/widget_file.hpp"
#include "base/files.hpp"
#include "base/json.hpp"
#include "base/text.hpp"
#include "core/snapshot.hpp"
#include "support/builders.hpp"
#include "support/scratch.hpp"

#include <gmock/gmock.h>

namespace keldora::test {
namespace {

using namespace std::chrono_literals;

/// A shell script plays a helper that misbehaves. Its `take` reads a request and writes it down.
class BadHelper : public testing::Test {
protected:
    std::filesystem::path helper(std::string_view script)
    {
        // Besides clearing the last script's lines, this makes the file exist, so requests() can
        // read "" when a helper was never asked.
        folder.write("requests", "");
        // The `cd` puts `pid` and `requests` beside the script, whatever folder it is started
        // from. An `exec` keeps the process number, so `pid` stays right for scripts that turn
        // into another program. `take` fails at the end of input, which ends a `while take` loop.
        constexpr std::string_view opening = R"(#!/bin/sh
cd "${0%/*}"; echo $$ >pid
take() { read -r line && printf '%s\n' "$line" >>requests; }
)";
        return folder.write("keldora-helper", std::string{opening} + std::string{script}, 0700);
    }

    std::string requests() { return must(files::read(folder / "requests")); }

    /// A zombie would still be listed.
    bool is_reaped()
    {
        return !files::is_folder(fmt::format("/proc/{}", text::trim(must(files::read(folder / "pid")))));
    }

    /// One letter for each of four mails: T for a trial, n for any other reading, and a dot for none.
    std::string judge(std::string_view script)
    {
        // The curly apostrophe is deliberate input: the request recorded below carries a straight
        // one.
        const std::vector mails(
            4, MailMessage{
                   .from_address = "a@b.c", .subject = "Hi", .text = "It’s free", .received = utc("2026-12-19 23:30")});
        std::string letters;
        for (const auto& reading : app::HelperJudge{helper(script), 3s}.judge(mails, {}))
            letters += !reading ? '.' : reading->is_trial ? 'T' : 'n';
        return letters;
    }

    // Berlin is an hour ahead of UTC in December, so a mail received at 23:30 on the 19th goes to
    // the helper as sent on 2026-12-20.
    ScopedVariable zone{"TZ", "Europe/Berlin"};
    ScratchFolder folder;
};

TEST_F(BadHelper, OnlyTheAnswerWithTheRequestsIdCounts)
{
    // In the first case a blank line, noise, id 0 and the fractional 1.0 are passed over, and the
    // line with id 1 counts despite its carriage return. A refusal gives its own words, but "ok"
    // has to be a boolean: the string "true" is a failure.
    const std::pair<std::string_view, std::string_view> cases[] = {
        {R"(take; printf '\nnoise\n{"id":0,"ok":false}\n{"id":1.0,"ok":false}\n{"id":1,"ok":true}\r\n')",
         R"({"id":1,"ok":true})"},
        {R"(take; echo '{"id":1,"ok":false,"error":"Domain 7"}')", "Domain 7"},
        {R"(take; echo '{"id":1,"ok":"true"}')", "The helper failed"},
        {"take", "The helper stopped early"},
    };
    for (const auto& [script, expected] : cases) {
        const auto answer = app::platform::ask_helper_once(helper(script), {{"path", "p"}, {"cmd", "c"}}, 1min, {});
        EXPECT_EQ(answer ? json::write(*answer) : answer.error().message, expected);
        // The id is added to the caller's fields, and the keys are written in alphabetical order.
        EXPECT_EQ(requests(), R"({"cmd":"c","id":1,"path":"p"})"
                              "\n");
    }
    EXPECT_THAT(app::platform::ask_helper_once(folder / "missing", {}, 1min, {}).error().message,
                testing::StartsWith("The helper didn't start: "));
}

TEST_F(BadHelper, TheJudgeGoesOnAfterARefusalWhateverItsWords)
{
    // Id 1 answers the status question, so ids 2 to 5 belong to the four mails. The refusal of id
    // 3 and the "spam" of id 4 give no reading, yet id 5 is still asked and read as no trial.
    EXPECT_EQ(judge(R"(take; echo '{"id":1,"ok":true,"status":"available"}'
                       take; echo '{"id":2,"ok":true,"result":{"isTrial":true,"priceAfterTrial":15}}'
                       take; echo '{"id":3,"ok":false,"error":"too long, and too early"}'
                       take; echo '{"id":4,"ok":true,"result":{"kind":"spam"}}'
                       take; echo '{"id":5,"ok":true,"result":{"kind":"advert"}}')"),
              "T..n");
    EXPECT_EQ(text::split(requests(), '\n').at(1),
              R"({"cmd":"extract","email":{"body":"Hi\nIt's free","from":" <a@b.c>","sent":"2026-12-20",)"
              R"("subject":"Hi"},"id":2})");

    // With the status "off" no mail is sent: the second `take` meets the end of input and records
    // nothing.
    EXPECT_EQ(judge(R"(take; echo '{"id":1,"ok":true,"status":"off"}'; take)"), "....");
    EXPECT_EQ(requests(), R"({"cmd":"ai_status","id":1})"
                          "\n");
}

TEST_F(BadHelper, OneThatHangsDiesOrFloodsIsKilledAndWhatItHasSaidIsKept)
{
    // The four fates are a process that ignores TERM and outlives its input, a crash, endless
    // lines, and endless bytes without a line break.
    for (const std::string fate :
         {"trap '' TERM; while take; do :; done; exec sleep 600", "kill -SEGV $$", "exec yes", "exec cat /dev/zero"}) {
        EXPECT_EQ(judge(R"(take; echo '{"id":1,"ok":true,"status":"available"}'
                           take; echo '{"id":2,"ok":true,"result":{"isTrial":true}}'
                           take; )" +
                        fate),
                  "T...")
            << fate;
        // Three requests are the status, the first mail and the second, whose answer never came.
        // The last two mails are not sent, and the first keeps its T.
        EXPECT_EQ(std::ranges::count(requests(), '\n'), 3) << fate;
        EXPECT_TRUE(is_reaped()) << fate;
    }
}

TEST_F(BadHelper, IsFoundOnlyAsAFileBesideTheProgram)
{
    const auto program = folder.write("bin/keldora", "", 0700);
    EXPECT_EQ(app::platform::helper_path(program), std::nullopt);

    create_directory(folder / "bin/keldora-helper");
    EXPECT_EQ(app::platform::helper_path(program), std::nullopt);

    // The folder has to go first, since a link can't be made over an existing path. The path found
    // is the link itself, not its target.
    remove(folder / "bin/keldora-helper");
    create_symlink(helper("take"), folder / "bin/keldora-helper");
    EXPECT_EQ(app::platform::helper_path(program), folder / "bin/keldora-helper");
    EXPECT_EQ(app::platform::helper_path("bin/keldora"), std::nullopt);
}

TEST_F(BadHelper, TheSnapshotIsWrittenBeforeTheReloadAndNoReloadFollowsAFailedWrite)
{
    const auto silent = helper("take");
    // The data folder is a plain file here, so the write fails, and the empty log shows that the
    // helper wasn't asked to reload.
    EXPECT_EQ(error_of(app::WidgetFile{silent, folder.write("a file", "")}.publish({}, {})), "Not a directory");
    EXPECT_EQ(requests(), "");

    EXPECT_EQ(error_of(app::WidgetFile{silent, folder / "data"}.publish({}, {})), "The helper stopped early");
    EXPECT_EQ(requests(), R"({"cmd":"reload_widget","id":1})"
                          "\n");
    // The reload failed, but the snapshot written before it stays and can be loaded.
    EXPECT_TRUE(snapshot::load(folder / "data"));
}

} // namespace
} // namespace keldora::test
