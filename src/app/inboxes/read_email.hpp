#pragma once

#include "base/json_fwd.hpp"
#include "base/result.hpp"
#include "core/trial.hpp"

#include <stop_token>

namespace keldora::app {

class Opener;

/// Shows the mail in which a trial was found. Gives null when another program has been asked to show
/// it, and else the mail itself for the page: its from, date, subject and body.
[[nodiscard]] Result<Json> read_email(const Trial& trial, Opener& opener, const std::stop_token& stop);

} // namespace keldora::app
