#pragma once

/// The small steps from a finding to a stored record. The merge itself is the engine's.

#include "core/mail_message.hpp"
#include "detect/finding.hpp"

#include <span>

namespace keldora::detect {

[[nodiscard]] Trial trial_from_finding(const Finding& finding, const MailMessage& mail, std::string source,
                                       UtcMoment now);

/// Whether `stored` is the same subscription, last paid before `found`.
[[nodiscard]] bool is_earlier_twin(const Trial& found, const Trial& stored);

/// The order in which a trial's mail tries the records: open ones first, then the latest end.
void sort_by_end(std::span<const Trial*> records);

/// The order for a subscription's mail: active, then detected, then the rest; the latest payment first.
void sort_by_start(std::span<const Trial*> records);

} // namespace keldora::detect
