#pragma once

#include "base/calendar.hpp"

#include <optional>
#include <string>
#include <vector>

namespace keldora {

/// One e-mail, as every mail source hands it on. All texts are valid UTF-8.
struct MailMessage {
    std::string id; ///< Its Message-ID without the brackets, or one that its source made up.
    std::string from_name;
    std::string from_address; ///< In lower case.
    std::string subject;
    std::string text;               ///< The body as plain text, at most 32,768 bytes.
    std::vector<std::string> links; ///< The https links of the HTML body, at most 60.
    std::optional<std::string> to;  ///< The first recipient, in lower case.
    UtcMoment received;
    /// What the receiving servers found of its signatures, one `Authentication-Results` header each.
    std::vector<std::string> authentication;

    bool operator==(const MailMessage&) const = default;
};

} // namespace keldora
