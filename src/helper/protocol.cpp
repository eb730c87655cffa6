/*
 * Reads requests from JSON and writes answers to it; the first field that fails to read ends the
 * parse, so a caller gets a whole request or an error.
 */
#include "helper/protocol.hpp"

#include "base/json.hpp"

namespace keldora::helper {

Result<Request::Email> Request::Email::deserialize(const Json& json)
{
    Email email;
    TRY(json::read(json, "from", email.from));
    TRY(json::read(json, "subject", email.subject));
    TRY(json::read(json, "body", email.body));
    TRY(json::read(json, "sent", email.sent));
    return email;
}

Result<Request> Request::deserialize(const Json& json)
{
    Request request;
    TRY(json::read(json, "id", request.id));
    TRY(json::read(json, "cmd", request.cmd));
    TRY(json::read(json, "email", request.email));
    TRY(json::read(json, "path", request.path));
    return request;
}

void to_json(Json& json, const Answer& answer)
{
    json["id"] = answer.id;
    // Derived from `error`, so the two can't disagree: id 7 with only the status "unavailable"
    // becomes {"id":7,"ok":true,"status":"unavailable"}.
    json["ok"] = !answer.error;
    if (answer.error)
        json["error"] = *answer.error;
    if (answer.status)
        json["status"] = *answer.status;
    if (answer.result)
        json["result"] = *answer.result;
    if (answer.text)
        json["text"] = *answer.text;
}

} // namespace keldora::helper
