#pragma once

/// What a first scan asks a server to search for, so that only likely mail is downloaded. The lists
/// are the text files in this folder, a term a line. No term holds a quote, a backslash or a brace.

#include "core/reach.hpp"

#include <string_view>
#include <vector>

namespace keldora::connectors {

/// For Gmail and Outlook, which match whole words. A scan that reaches for subscriptions adds their words.
[[nodiscard]] std::vector<std::string_view> search_terms(Reach reach);

/// For IMAP, where a search matches parts of words and only ASCII is safe.
[[nodiscard]] std::vector<std::string_view> imap_search_terms(Reach reach);

} // namespace keldora::connectors
