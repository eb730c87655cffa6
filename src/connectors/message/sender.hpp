#pragma once

/// Whether a mail names its sender so plainly that every reader takes the same address from it. A receiving server
/// proves the domain that it reads, and that is worth something only if it is the domain that we read.

#include <span>
#include <string_view>

namespace keldora::message {

/// One "@" between a local part and a domain of two labels or more, without a quote, a bracket or a blank.
[[nodiscard]] bool is_plain_address(std::string_view address);

/// Whether the `From` headers are one that holds `address` alone: no second address, no group, and no other "@" in a
/// name or a comment, which a reader might take for the sender.
[[nodiscard]] bool is_plain_sender(std::span<const std::string_view> from_headers, std::string_view address);

} // namespace keldora::message
