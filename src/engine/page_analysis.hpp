#pragma once

#include "core/reach.hpp"
#include "engine/found_mail.hpp"
#include "engine/judge.hpp"

#include <cstddef>
#include <stop_token>
#include <vector>

namespace keldora::engine::scan {

/// Finds what the pages of one read show: by the rules, and by the judge for as long as its budget lasts.
class PageAnalysis {
public:
    PageAnalysis(Judge& judge, Reach reach) : judge_{judge}, reach_{reach} {}

    /// The mails that show something, in their order. Incomplete when it was stopped.
    [[nodiscard]] std::vector<FoundMail> analyze(std::vector<MailMessage> mails, UtcMoment now,
                                                 const std::stop_token& stop);

private:
    void ask_judge(std::vector<FoundMail>& page, const std::stop_token& stop);

    Judge& judge_;
    Reach reach_;
    std::size_t budget_ = 400; ///< The mails that may still go to the judge, which takes seconds for each.
};

} // namespace keldora::engine::scan
