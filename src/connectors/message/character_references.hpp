#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace keldora::message {

struct Reference {
    std::string text;   ///< What it stands for.
    std::size_t length; ///< Its bytes in the HTML, from "&" to ";".
};

/// The character reference that begins at the "&" with which `html` starts: `&euro;`, `&#8364;` or
/// `&#x20AC;`. None when the name is unknown or the ";" is missing.
[[nodiscard]] std::optional<Reference> reference_at(std::string_view html);

} // namespace keldora::message
