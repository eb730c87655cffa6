#pragma once

#include "engine/judge.hpp"

#include <filesystem>

namespace keldora::app {

/// The local language model's opinion, through one helper for each batch of mails. It never fails:
/// whatever goes wrong leaves entries empty.
class HelperJudge final : public engine::Judge {
public:
    explicit HelperJudge(std::filesystem::path helper, Duration limit_for_a_mail = std::chrono::seconds{30})
        : helper_{std::move(helper)}, limit_for_a_mail_{limit_for_a_mail}
    {}

    [[nodiscard]] std::vector<std::optional<TrialExtraction>> judge(std::span<const MailMessage> mails,
                                                                    std::stop_token stop) override;

private:
    std::filesystem::path helper_;
    Duration limit_for_a_mail_;
};

} // namespace keldora::app
