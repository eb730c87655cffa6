#pragma once

#include "base/calendar.hpp"
#include "base/json.hpp"
#include "core/source_state.hpp"

#include <optional>
#include <string>

namespace keldora {

/// One connected mailbox.
struct Source {
    SourceId id = 0;
    std::string kind; ///< "apple_mail", "thunderbird", "spark", "gmail", "outlook" or "imap".
    std::string display_name;
    std::string account; ///< Unique within its kind; empty for a kind that has no accounts.
    Json config = Json::object();
    std::optional<std::string> cursor; ///< Where the last scan stopped. Only its mail source can read it.
    SourceState state = SourceState::connected;
    std::optional<UtcMoment> last_scan_at;
    std::optional<std::string> last_error;

    bool operator==(const Source&) const = default;
};

void to_json(Json& json, const Source& source);

} // namespace keldora
