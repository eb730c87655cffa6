#pragma once

#include "base/calendar.hpp"
#include "base/json.hpp"
#include "core/source_state.hpp"

#include <optional>
#include <string>

namespace keldora {

/// The kinds of mailbox that Keldora reads. A switch over one lists, in the compiler's warnings, every
/// place that a new kind must be taught.
enum class SourceKind { apple_mail, thunderbird, spark, gmail, outlook, imap };

constexpr Names<6> names(SourceKind)
{
    return {"apple_mail", "thunderbird", "spark", "gmail", "outlook", "imap"};
}

/// One connected mailbox.
struct Source {
    SourceId id = 0;
    SourceKind kind = SourceKind::imap;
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
