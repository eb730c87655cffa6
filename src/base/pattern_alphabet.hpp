#pragma once

/// RE2 is fast, but its `\b` knows only ASCII. So text and patterns are recoded until that is enough:
///
/// - Case is folded, which frees the letters A to Z.
/// - A word character beyond ASCII becomes two capitals, one from A to M and one from N to Z. No
///   match can begin between the two, and to RE2 both are word characters.
/// - Any other character beyond ASCII becomes one byte from 0x80 up.
/// - Characters that no pattern names share a stand-in: one each for letters, digits, spaces and the rest.

#include <string>
#include <string_view>

namespace keldora::pattern::alphabet {

[[nodiscard]] std::string_view code_of(char32_t character);

/// The pattern for RE2's Latin-1 mode. Throws when it names a character that has no code of its own.
[[nodiscard]] std::string translate(std::string_view pattern);

} // namespace keldora::pattern::alphabet
