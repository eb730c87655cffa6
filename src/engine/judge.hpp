#pragma once

#include "core/mail_message.hpp"
#include "core/trial_extraction.hpp"

#include <optional>
#include <span>
#include <stop_token>
#include <vector>

namespace keldora::engine {

/// A second opinion on mail that the rules are unsure of. Scans of several sources ask at once.
class Judge {
public:
    virtual ~Judge() = default;

    /// One entry for each mail, in their order; empty where there is no answer.
    [[nodiscard]] virtual std::vector<std::optional<TrialExtraction>> judge(std::span<const MailMessage> mails,
                                                                            std::stop_token stop) = 0;
};

/// For a computer without a language model: the rules have the last word.
class NoJudge final : public Judge {
public:
    [[nodiscard]] std::vector<std::optional<TrialExtraction>> judge(std::span<const MailMessage> mails,
                                                                    std::stop_token /*stop*/) override
    {
        return std::vector<std::optional<TrialExtraction>>(mails.size());
    }
};

} // namespace keldora::engine
