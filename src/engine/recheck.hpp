#pragma once

/// Once in a database's life, the mails behind the records that were found and never touched are
/// read again and put to the rules and the judge. Only Spark can give a mail back by its id.

#include "base/clock.hpp"
#include "core/trial.hpp"
#include "engine/judge.hpp"
#include "store/store.hpp"

#include <span>
#include <stop_token>
#include <vector>

namespace keldora::engine {

class Engine;

namespace recheck {

/// The whole pass. It has no failure to report: what it cannot do, the next scan tries again.
void run(Engine& engine, Judge& judge, const std::stop_token& stop);

/// None once the pass has been done.
[[nodiscard]] store::StoreResult<std::vector<Trial>> candidates(store::Store& store);

/// Steps back a record whose mail no longer convinces, if it still is the candidate that was listed.
/// True when it changed it.
[[nodiscard]] store::StoreResult<bool> step_back(store::Store& store, const Trial& listed, Now now);

/// Notes that the pass has been done.
[[nodiscard]] store::StoreResult<> conclude(store::Store& store);

} // namespace recheck
} // namespace keldora::engine
