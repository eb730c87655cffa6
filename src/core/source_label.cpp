/*
 * Finds a mailbox kind from its label by trying the kinds in turn, counting on their values
 * running from 0 without gaps.
 */
#include "core/source_label.hpp"

namespace keldora::core {

std::optional<SourceKind> kind_labelled(std::string_view source)
{
    for (std::size_t i = 0; i < names(SourceKind{}).size(); ++i) {
        const auto kind = static_cast<SourceKind>(i);
        // An empty source would otherwise match `imap`, whose label is empty.
        if (!source.empty() && label(kind) == source)
            return kind;
    }
    return std::nullopt;
}

} // namespace keldora::core
