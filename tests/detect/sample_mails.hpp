#pragma once

#include "core/mail_message.hpp"

#include <span>
#include <string_view>

namespace keldora::test {

/// A whole mail of 10 March 2026, and its finding as `summary` writes it.
struct SampleMail {
    std::string_view from_name;
    std::string_view from_address;
    std::string_view subject;
    std::string_view body;
    std::string_view expected;

    [[nodiscard]] MailMessage message() const;
};

[[nodiscard]] std::span<const SampleMail> sample_mails();

} // namespace keldora::test
