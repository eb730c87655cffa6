/*
 * Runs the rules over a page's mails in parallel, lets the judge settle the doubtful findings,
 * then drops what is still a hint. `analyze` moves each mail with its finding into the page, and
 * `ask_judge` changes those findings in place. The budget lasts across calls on one object.
 */
#include "engine/page_analysis.hpp"

#include "base/parallel.hpp"
#include "base/zone.hpp"
#include "detect/analyze.hpp"
#include "detect/model_check.hpp"

#include <algorithm>

namespace keldora::engine::scan {

std::vector<FoundMail> PageAnalysis::analyze(std::vector<MailMessage> mails, UtcMoment now, const std::stop_token& stop)
{
    // A slot for each mail lets the tasks write without a lock and keeps the mails' order.
    std::vector<std::optional<detect::Finding>> findings(mails.size());
    // Each mail's day is read in the zone found here.
    look_up_system_zone();
    base::for_each_in_parallel(mails.size(), [&](std::size_t index) {
        if (!stop.stop_requested())
            findings[index] = detect::analyze(mails[index], reach_, now);
    });

    std::vector<FoundMail> page;
    for (std::size_t index = 0; index < mails.size(); ++index)
        if (auto& finding = findings[index])
            page.push_back({std::move(mails[index]), std::move(*finding)});

    ask_judge(page, stop);
    // Not before the judge was asked, since its answer may still change a level.
    std::erase_if(page, [](const FoundMail& found) { return found.finding.level == detect::Level::hint; });
    return page;
}

void PageAnalysis::ask_judge(std::vector<FoundMail>& page, const std::stop_token& stop)
{
    std::vector<FoundMail*> doubtful;
    for (FoundMail& found : page)
        if (budget_ > 0 && detect::needs_model_check(found.finding, found.mail))
            doubtful.push_back(&found);
    if (doubtful.empty() || stop.stop_requested())
        return;

    // Should the budget run out, it has gone to the stronger findings and the newer mail.
    std::ranges::stable_sort(doubtful, std::greater{}, [](const FoundMail* found) {
        // With a budget of 2, today's hint comes after two older findings that are no hints, and
        // isn't sent.
        return std::pair{found->finding.level != detect::Level::hint, found->mail.received};
    });
    doubtful.resize(std::min(doubtful.size(), budget_));
    // Spent by asking, whether or not an answer comes.
    budget_ -= doubtful.size();

    std::vector<MailMessage> mails(doubtful.size());
    std::ranges::transform(doubtful, mails.begin(), &FoundMail::mail);
    const auto answers = judge_.judge(mails, stop);
    for (std::size_t index = 0; index < std::min(answers.size(), mails.size()); ++index)
        if (const auto& answer = answers[index])
            detect::apply_extraction(doubtful[index]->finding, *answer, mails[index]);
}

} // namespace keldora::engine::scan
