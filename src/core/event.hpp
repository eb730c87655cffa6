#pragma once

#include "base/json.hpp"
#include "core/trial.hpp"

namespace keldora {

/// One entry of a trial's history.
struct Event {
    std::int64_t id = 0;
    std::optional<TrialId> trial_id;
    std::string kind;
    UtcMoment at;
    Json payload = Json::object();
};

void to_json(Json& json, const Event& event);

} // namespace keldora
