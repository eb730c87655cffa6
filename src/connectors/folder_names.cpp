/*
 * Judges a folder by its name alone, given as a path or a URL. The last segment is cut out,
 * percent-decoded and lowercased, and its start and end are then compared with lists of words. The
 * lists are in lower case too, and a new word has to be, or it would not match.
 */
#include "connectors/folder_names.hpp"

#include "base/text.hpp"

#include <glib.h>

#include <algorithm>

namespace keldora::connectors {
namespace {

/// A folder is skipped when its name starts or ends with one of these.
constexpr std::string_view skipped_words[] = {
    "junk",       "spam",       "trash",    "deleted", "drafts", "outbox", // English
    "lixo",       "rascunhos",  "enviad",                                  // Portuguese
    "papelera",   "borradores",                                            // Spanish
    "corbeille",  "brouillons",                                            // French
    "papierkorb", "entwürfe",   "gesendet",                                // German
};

/// These also hide in Binance, Cabin, Sentry and Consent, so they count only where no letter adjoins them.
constexpr std::string_view skipped_whole_words[] = {"bin", "sent"};

// The name may end after the word or go on with something that is no letter: "sent" and "sent-2"
// match, "sentry" does not.
bool starts_with_word(std::string_view name, std::string_view word)
{
    auto end = word.size();
    return name.starts_with(word) && (end == name.size() || !text::is_alphabetic(text::next_character(name, end)));
}

bool ends_with_word(std::string_view name, std::string_view word)
{
    // For a name shorter than the word this wraps around, but ends_with is then false and start
    // goes unused.
    auto start = name.size() - word.size();
    return name.ends_with(word) && (start == 0 || !text::is_alphabetic(text::previous_character(name, start)));
}

bool is_skipped_name(std::string_view name)
{
    const auto at_an_end = [name](auto word) { return name.starts_with(word) || name.ends_with(word); };
    const auto alone_at_an_end = [name](auto word) {
        return starts_with_word(name, word) || ends_with_word(name, word);
    };
    // In these joined names a letter adjoins "sent" or "bin", so the whole-word test misses them.
    return std::ranges::any_of(skipped_words, at_an_end) || std::ranges::any_of(skipped_whole_words, alone_at_an_end) ||
           name.starts_with("sentitems") || name.starts_with("sentmail") || name.ends_with("recyclebin");
}

} // namespace

std::string decode_segment(std::string_view segment)
{
    std::string bytes;
    for (std::size_t i = 0; i < segment.size(); ++i) {
        const auto next = segment.substr(i, 3);
        // "%41b" gives 4 * 16 + 1 = 65, an "A", and goes on at "b". An escape cut short, such as
        // "%4" at the end, is copied as it stands.
        if (next.size() == 3 && next[0] == '%' && g_ascii_isxdigit(next[1]) && g_ascii_isxdigit(next[2])) {
            bytes += static_cast<char>(g_ascii_xdigit_value(next[1]) * 16 + g_ascii_xdigit_value(next[2]));
            i += 2;
        } else {
            bytes += segment[i];
        }
    }
    // Checked only once all bytes are there, because one character can span several escapes, as
    // "ü" does in "%C3%BC".
    return text::valid_utf8(bytes);
}

bool is_skipped_folder(std::string_view path)
{
    while (path.ends_with('/'))
        path.remove_suffix(1);
    // Split before decoding, so that a "%2F" inside a name does not cut it in two.
    return is_skipped_name(text::lower(decode_segment(text::split(path, '/').back())));
}

} // namespace keldora::connectors
