#pragma once

#include "base/clock.hpp"
#include "core/trial.hpp"
#include "store/store.hpp"

namespace keldora::engine {

/// Puts off a running record's next reminder and gives the new moment.
[[nodiscard]] Result<LocalMoment> snooze(store::Store& store, TrialId id, Now now);

} // namespace keldora::engine
