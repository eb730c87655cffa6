#pragma once

/// A language model's second opinion. It may lower a finding or complete it, but every date and
/// price that it offers must stand in the mail.

#include "core/mail_message.hpp"
#include "core/trial_extraction.hpp"
#include "detect/finding.hpp"

namespace keldora::detect {

[[nodiscard]] bool needs_model_check(const Finding& finding, const MailMessage& mail);

void apply_extraction(Finding& finding, const TrialExtraction& answer, const MailMessage& mail);

} // namespace keldora::detect
