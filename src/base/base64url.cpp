/*
 * Turns bytes into URL-safe Base64 and back by swapping two digits around GLib's standard coder,
 * with stricter checks before decoding.
 */
#include "base/base64url.hpp"

#include "base/glib.hpp"
#include "base/text.hpp"

#include <algorithm>

namespace keldora::base64url {
namespace {

std::string_view without_padding(std::string_view text)
{
    // For text of nothing but "=", find_last_not_of gives npos, and npos + 1 wraps to 0, which
    // leaves an empty view.
    return text.substr(0, text.find_last_not_of('=') + 1);
}

bool is_in_alphabet(char digit)
{
    return text::is_ascii_letter(digit) || text::is_ascii_digit(digit) || digit == '-' || digit == '_';
}

} // namespace

std::string encode(std::string_view bytes)
{
    const glib::String standard{g_base64_encode(reinterpret_cast<const guchar*>(bytes.data()), bytes.size())};
    std::string text{without_padding(standard.get())};
    std::ranges::replace(text, '+', '-');
    std::ranges::replace(text, '/', '_');
    return text;
}

std::optional<std::string> decode(std::string_view text)
{
    // GLib would skip what it does not know, and drop the bytes of an unpadded end.
    std::string standard{without_padding(text)};
    // A single digit over holds 6 bits, too few for a byte. The check runs before the swap, so the
    // standard "+" and "/" are refused.
    if (standard.size() % 4 == 1 || !std::ranges::all_of(standard, is_in_alphabet))
        return std::nullopt;
    std::ranges::replace(standard, '-', '+');
    std::ranges::replace(standard, '_', '/');
    // The outer remainder keeps whole groups unpadded: 6 digits get 2, 8 get none.
    standard.append((4 - standard.size() % 4) % 4, '=');

    gsize size = 0;
    const glib::String bytes{reinterpret_cast<char*>(g_base64_decode(standard.c_str(), &size))};
    return std::string{bytes.get(), size};
}

} // namespace keldora::base64url
