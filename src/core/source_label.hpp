#pragma once

#include "core/source.hpp"

#include <optional>
#include <string_view>

namespace keldora::core {

/// What the user reads for a kind of inbox, on its row and on every record found in it. An IMAP inbox is named
/// after its server instead, so its kind's label is empty.
[[nodiscard]] constexpr std::string_view label(SourceKind kind)
{
    switch (kind) {
    case SourceKind::apple_mail: return "Apple Mail";
    case SourceKind::thunderbird: return "Thunderbird";
    case SourceKind::spark: return "Spark";
    case SourceKind::gmail: return "Gmail";
    case SourceKind::outlook: return "Outlook";
    case SourceKind::imap: return {};
    }
    return {};
}

/// The kind that a record's source names by its label; none for a server's name or a word typed by hand.
[[nodiscard]] std::optional<SourceKind> kind_labelled(std::string_view source);

} // namespace keldora::core
