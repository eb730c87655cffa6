#pragma once

#include "detect/finding.hpp"
#include "detect/mail_text.hpp"

namespace keldora::extract {

/// What the mail says about a free trial of the reader's own: that it runs, or that it was cancelled.
[[nodiscard]] std::optional<detect::Finding> find_trial(const detect::Reading& reading);

} // namespace keldora::extract
