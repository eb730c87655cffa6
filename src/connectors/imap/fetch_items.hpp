#pragma once

#include "connectors/imap/response.hpp"

namespace keldora::imap {

/// Reads the list in a FETCH response, such as `(UID 7 FLAGS (\Seen) BODY[]<0> {12})`. Each size in
/// braces stands for the next of `literals`.
[[nodiscard]] Result<Fetched> read_fetch_items(std::string_view list, std::vector<std::string> literals);

} // namespace keldora::imap
