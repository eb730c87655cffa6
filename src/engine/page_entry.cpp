/*
 * Collects what `each_page_member` hands over into one JSON object, keyed by member name.
 */
#include "engine/page_entry.hpp"

namespace keldora::engine {

Json page_entry(const TrialView& entry)
{
    Json json = Json::object();
    each_page_member(entry, [&](const char* name, const auto& value) { json[name] = value; });
    return json;
}

} // namespace keldora::engine
