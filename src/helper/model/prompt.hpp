#pragma once

#include "helper/protocol.hpp"

namespace keldora::helper::model {

/// The mail between markers, without its web addresses and blank lines. Of a body longer than `most`
/// characters, as people count them, the beginning and the end are kept.
[[nodiscard]] std::string prompt_for(const Request::Email& email, std::size_t most);

} // namespace keldora::helper::model
