#pragma once

#include "core/mail_message.hpp"
#include "core/reach.hpp"
#include "detect/finding.hpp"

namespace keldora::detect {

/// The one finding of a mail, if it has one. Never fails, and may run on any number of threads.
[[nodiscard]] std::optional<Finding> analyze(const MailMessage& mail, Reach reach, UtcMoment now);

} // namespace keldora::detect
