#pragma once

#include "core/mail_message.hpp"
#include "detect/finding.hpp"

namespace keldora::engine {

/// A mail, and what the rules and the judge have made of it.
struct FoundMail {
    MailMessage mail;
    detect::Finding finding;
};

} // namespace keldora::engine
