#pragma once

/// Encoded words, "=?charset?B?...?=" and "=?charset?Q?...?=", which carry text of any character set in a header.
///
/// GMime reads a run of adjacent words as one stream, so when a word before the last ends in base64 padding, it
/// loses the rest of the run: half a subject, or a sender's name. Here each word stands on its own, as mail writes
/// them, and the bytes of adjacent words of one character set are joined before they are converted, since a mailer
/// may cut a character between two words. Whatever is not a whole word stays as it is written.

#include <string>
#include <string_view>

namespace keldora::mime {

/// Turns bytes of the named character set into valid UTF-8 without NULs. An empty name stands for a header's
/// own bytes, which are UTF-8 or else Windows-1252.
using ToUtf8 = std::string (*)(std::string bytes, std::string_view charset);

/// Whether the line holds anything that may be an encoded word. Most headers hold none and need no decoding.
[[nodiscard]] bool may_hold_encoded_words(std::string_view line);

/// The text of a header's unfolded line: its encoded words decoded, the white space between adjacent ones dropped,
/// and the rest converted as the header's own bytes.
[[nodiscard]] std::string decode_encoded_words(std::string_view line, ToUtf8 to_utf8);

/// The line with each run of adjacent encoded words written again as one word of UTF-8, which any reader of
/// single words decodes right. The rest stays as it is written, so that an address list keeps its grammar.
[[nodiscard]] std::string join_encoded_words(std::string_view line, ToUtf8 to_utf8);

} // namespace keldora::mime
