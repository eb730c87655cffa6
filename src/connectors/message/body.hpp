#pragma once

/// The text and links that are kept of a mail, however large it is.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace keldora::message {

inline constexpr std::size_t most_text_bytes = 32'768;

struct Body {
    std::string text;
    std::vector<std::string> links;
};

/// The plain text, unless it is so short that it may only point to the HTML. The links are the HTML's.
[[nodiscard]] Body body_text(std::optional<std::string_view> plain, std::optional<std::string_view> html);

[[nodiscard]] Body html_to_text(std::string_view html);

/// At most `most_text_bytes` of the text, without cutting a character.
[[nodiscard]] std::string cut_text(std::string_view text);

} // namespace keldora::message
