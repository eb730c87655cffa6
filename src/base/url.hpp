#pragma once

#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace keldora::url {

/// Percent-encodes every byte but ASCII letters, digits and those in `keep`.
[[nodiscard]] std::string encode(std::string_view text, std::string_view keep = "-._~");

/// The same for a form or a query, where a space is written as "+".
[[nodiscard]] std::string form_encode(std::string_view text, std::string_view keep = "-._");

/// Undoes percent escapes, and nothing else. What is not an escape stays as it is.
[[nodiscard]] std::string decode(std::string_view text);

using Pairs = std::vector<std::pair<std::string, std::string>>;

/// "a=1&b=2", encoded as browsers encode a form.
[[nodiscard]] std::string form(const Pairs& pairs);

/// The decoded pairs of an address's query. Of several with one name, the last counts.
[[nodiscard]] std::map<std::string, std::string> query_of(std::string_view address);

/// `address` with its query's pair `name` set to `value`, in the place of the first of that name, and
/// the other pairs as they were written.
[[nodiscard]] std::string with_pair(std::string_view address, std::string_view name, std::string_view value);

/// Whether the host is the domain or lies below it.
[[nodiscard]] bool is_in_domain(std::string_view host, std::string_view domain);

/// The domain that one organisation registered, by the list of public suffixes: "news.amazon.co.uk" gives
/// "amazon.co.uk", and "shop.github.io" is a domain of its own. A top level that the list doesn't know is one under
/// which anyone registers. Empty for a public suffix itself, and for what is no domain name.
[[nodiscard]] std::string organisation_of(std::string_view domain);

} // namespace keldora::url
