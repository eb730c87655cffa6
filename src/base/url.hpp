#pragma once

#include <string>
#include <string_view>

namespace keldora::url {

/// Percent-encodes every byte but ASCII letters, digits and those in `keep`.
[[nodiscard]] std::string encode(std::string_view text, std::string_view keep = "-._~");

/// The same for a form or a query, where a space is written as "+".
[[nodiscard]] std::string form_encode(std::string_view text, std::string_view keep = "-._");

/// Undoes percent escapes, and nothing else. What is not an escape stays as it is.
[[nodiscard]] std::string decode(std::string_view text);

/// Whether the host is the domain or lies below it.
[[nodiscard]] bool is_in_domain(std::string_view host, std::string_view domain);

} // namespace keldora::url
