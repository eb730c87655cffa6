#pragma once

/// Whether a mail was sent to the inbox's owner, or by them. Somebody's own genuine mail, passed on to the user, is
/// still addressed to that somebody.

#include <span>
#include <string>
#include <string_view>

namespace keldora::message {

/// Whether any of `recipients` is one of the `own` addresses, as mail is delivered: "ada+shop@example.org" reaches
/// ada@example.org, and at Gmail "a.da@googlemail.com" reaches ada@gmail.com. Case does not count.
[[nodiscard]] bool reaches_owner(std::span<const std::string> recipients, std::span<const std::string> own);

/// Whether `address` is one of the `own` addresses, by the same rules.
[[nodiscard]] bool is_own_address(std::string_view address, std::span<const std::string> own);

} // namespace keldora::message
