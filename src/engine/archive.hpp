#pragma once

#include "core/event.hpp"
#include "core/settings.hpp"
#include "core/source.hpp"
#include "core/trial.hpp"

#include <vector>

namespace keldora::engine {

/// All that the store knows about the user, as it was at one moment. Secrets are not in the store.
struct Archive {
    UtcMoment exported_at;
    std::vector<Trial> trials;
    std::vector<Event> events;
    std::vector<Source> sources;
    Settings settings;
};

void to_json(Json& json, const Archive& archive);

} // namespace keldora::engine
