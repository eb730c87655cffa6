/*
 * Writes a history entry as a JSON object, its payload nested as it stands.
 */
#include "core/event.hpp"

namespace keldora {

void to_json(Json& json, const Event& event)
{
    json["id"] = event.id;
    json["trial_id"] = event.trial_id;
    json["kind"] = event.kind;
    json["at"] = event.at;
    json["payload"] = event.payload;
}

} // namespace keldora
