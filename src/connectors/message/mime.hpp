#pragma once

/// What GMime makes of a message's bytes. Whatever goes in, valid UTF-8 without NULs comes out.

#include "base/calendar.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace keldora::mime {

struct Address {
    std::string name;
    std::string address; ///< In lower case; empty for an entry that is only a name and "<>".
};

/// The first address of a header's list, or of its first group that has any.
[[nodiscard]] std::optional<Address> first_address(std::string_view value);

/// Every address of a header's list, those in its groups included, in lower case.
[[nodiscard]] std::vector<std::string> addresses(std::string_view value);

/// A header's text, unfolded and with its encoded words decoded.
[[nodiscard]] std::string header_text(std::string_view value);

/// The last message identifier in a header, without its angle brackets.
[[nodiscard]] std::optional<std::string> last_identifier(std::string_view value);

[[nodiscard]] std::optional<UtcMoment> date(std::string_view value);

struct TextParts {
    std::optional<std::string> plain;
    std::optional<std::string> html;
};

/// The first plain and the first HTML part of a body, which its message's "Content-" headers describe.
/// Attachments and attached messages don't count.
[[nodiscard]] TextParts text_parts(std::string_view content_headers, std::string_view body);
/// The same, always through GMime's parser, which `text_parts` leaves out where a body leaves no doubt: what any
/// body must give too.
[[nodiscard]] TextParts text_parts_by_gmime(std::string_view content_headers, std::string_view body);

} // namespace keldora::mime
