/*
 * Checks the snapshot file that passes the running trials and the money totals to the widget.
 * Building picks and orders the trials for a given moment, saving writes them below the data
 * folder, and loading reads the same file back or gives nothing. Trials are numbered by their
 * place, so the expected ids can be traced to the records that a test has changed.
 */
#include "base/files.hpp"
#include "core/snapshot.hpp"
#include "support/builders.hpp"
#include "support/scratch.hpp"

#include <gmock/gmock.h>

namespace keldora::test {
namespace {

const Now now{utc("2026-12-19 10:00"), Zone::utc};

std::vector<Trial> numbered(std::vector<Trial> trials)
{
    // Ids start at 1, so the record at index 4 has id 5.
    for (TrialId id = 0; Trial & record : trials)
        record.id = ++id;
    return trials;
}

TEST(Snapshot, ListsTheEightRunningTrialsThatChargeSoonest)
{
    // Thirteen equal trials, of which the first four are each spoilt in one way: ended yesterday,
    // no end, not yet confirmed, a subscription. Ids 5 to 13 remain, nine for eight places. Id 13
    // ends today and moves to the front; the others share a day and follow by id, so 12 drops out.
    auto trials = numbered(std::vector(13, trial("A", "2026-12-24")));
    trials[0].ends_on = day("2026-12-18");
    trials[1].ends_on.reset();
    trials[2].status = Status::detected;
    trials[3].kind = TrialKind::subscription;
    trials[12].ends_on = day("2026-12-19");

    std::vector<TrialId> listed;
    for (const auto& entry : snapshot::build(trials, now).trials)
        listed.push_back(entry.id);
    EXPECT_THAT(listed, testing::ElementsAre(13, 5, 6, 7, 8, 9, 10, 11));
}

TEST(Snapshot, IsWrittenInTheFormThatTheWidgetReads)
{
    auto trials = numbered({trial("Figma", "2026-12-20", eur(1550)), trial("Notion", "2026-12-21", eur(1)),
                            trial("Canva", "2026-12-22", usd(900))});
    trials[0].started_on = day("2026-12-06");
    // An amount without a currency can't be priced: the trial is still listed, with a null price,
    // and adds nothing to the totals.
    trials[1].currency.reset();
    trials[2].status = Status::cancelled;
    const ScratchFolder folder;
    const auto written = snapshot::build(trials, now);

    must(snapshot::save(written, folder.path()));
    EXPECT_EQ(must(files::read(folder / "widget/widget-snapshot.json")),
              R"({"generated_at":"2026-12-19T10:00:00Z","trials":[)"
              R"({"id":1,"service":"Figma","started_on":"2026-12-06","ends_on":"2026-12-20","price":"€15.50"},)"
              R"({"id":2,"service":"Notion","started_on":null,"ends_on":"2026-12-21","price":null}],)"
              R"("still":[{"minor":1550,"currency":"EUR"}],"saved_total":[{"minor":900,"currency":"USD"}]})");
    // One file means that saving left nothing else beside the snapshot.
    EXPECT_EQ(must(files::list(folder / "widget")).size(), 1);
    EXPECT_EQ(snapshot::load(folder.path()).value().trials, written.trials);
}

TEST(Snapshot, IsRejectedAsAWholeWhenAnythingInItIsWrong)
{
    const ScratchFolder folder;
    EXPECT_FALSE(snapshot::load(folder.path()));

    // A missing or mistyped generated_at doesn't matter, and an end is accepted as any text, even
    // "soon". A price that is a number, a fraction of a minor unit or a missing list makes the
    // load give nothing, rather than the part that could be read.
    const std::pair<std::string_view, bool> cases[] = {
        {R"({"trials":[],"still":[],"saved_total":[],"generated_at":7})", true},
        {R"({"trials":[{"id":1,"service":"A","ends_on":"soon"}],"still":[],"saved_total":[]})", true},
        {R"({"trials":[{"id":1,"service":"A","ends_on":"","price":15}],"still":[],"saved_total":[]})", false},
        {R"({"trials":[],"still":[{"minor":1500.5,"currency":"EUR"}],"saved_total":[]})", false},
        {R"({"trials":[],"still":[]})", false},
        {R"({"trials":[],"sti)", false},
        {"[]", false},
    };
    for (const auto& [content, is_read] : cases) {
        folder.write("widget/widget-snapshot.json", content);
        EXPECT_EQ(snapshot::load(folder.path()).has_value(), is_read) << content;
    }
}

} // namespace
} // namespace keldora::test
