/*
 * Turns a connected mailbox into JSON under keys that match its field names, with its config and
 * scan cursor included.
 */
#include "core/source.hpp"

namespace keldora {

void to_json(Json& json, const Source& source)
{
    json["id"] = source.id;
    json["kind"] = source.kind;
    json["display_name"] = source.display_name;
    json["account"] = source.account;
    json["config"] = source.config;
    json["cursor"] = source.cursor;
    json["state"] = source.state;
    json["last_scan_at"] = source.last_scan_at;
    json["last_error"] = source.last_error;
}

} // namespace keldora
