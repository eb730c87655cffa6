/*
 * Turns an archive into one JSON object with a key for each field, replacing whatever `json` held
 * before.
 */
#include "engine/archive.hpp"

#include "base/json.hpp"

namespace keldora::engine {

void to_json(Json& json, const Archive& archive)
{
    json = {{"exported_at", archive.exported_at},
            {"trials", archive.trials},
            {"events", archive.events},
            {"sources", archive.sources},
            {"settings", archive.settings}};
}

} // namespace keldora::engine
