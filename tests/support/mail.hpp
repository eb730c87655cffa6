#pragma once

/// Raw mail, as mailboxes hold it.

#include "base/calendar.hpp"
#include "core/mail_message.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace keldora::test {

/// Sat, 19 Dec 2026 10:00:00 +0000
[[nodiscard]] std::string date_header(UtcMoment instant);

/// A small plain-text mail without a Message-ID.
[[nodiscard]] std::string raw_mail(std::string_view subject, UtcMoment sent, std::string_view body = "Hello\n");

/// A raw mail as one entry of an mbox file.
[[nodiscard]] std::string mbox_entry(std::string_view raw);

[[nodiscard]] std::vector<std::string> subjects_of(const std::vector<MailMessage>& messages);

} // namespace keldora::test
