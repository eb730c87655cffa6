/*
 * Turns characters and patterns into one shared byte alphabet, in which an ASCII-only matcher can
 * still tell letters from the rest. `assign_codes` builds the table once, and both entrances read
 * it: `code_of` for a character of a text, `translate` for a pattern. Both fold case before they
 * look anything up, so that they agree. A `Translator` walks a pattern from left to right with a
 * single offset, and writes each set of characters as an expression over the codes of its members.
 */
#include "base/pattern_alphabet.hpp"

#include "base/text.hpp"

#include <fmt/core.h>
#include <unicode/uchar.h>

#include <algorithm>
#include <functional>
#include <map>
#include <stdexcept>
#include <unordered_map>

namespace keldora::pattern::alphabet {
namespace {

/// Every character beyond ASCII that a pattern may name, folded. There is room for 167 word characters.
constexpr std::u32string_view named = U"ªºßàáãäçèéêíñóõöúûüł"
                                      U"ءؤئابةتثجحخدذرزسشصضطظعغفقكلمنهوىي"
                                      // Devanagari: every letter and sign that Hindi writes.
                                      U"ऄअआइईउऊऋऌऍऎएऐऑऒओऔकखगघङचछजझञ"
                                      U"टठडढणतथदधनऩपफबभमयरऱलळऴवशषसह"
                                      U"\u0900\u0901\u0902\u0903\u093A\u093B\u093D\u093E\u093F\u0940\u0941\u0942"
                                      U"\u0943\u0944\u0945\u0946\u0947\u0948\u0949\u094A\u094B\u094C\u094D\u094E\u094F"
                                      U"回复答覆"
                                      U"\u00A0£¥©—€₹：";

constexpr char32_t any_letter = U'ж';
constexpr char32_t any_digit = U'\u07C0';
constexpr char32_t any_space = U'\u3000';
constexpr char32_t anything_else = U'\uFFFD';

bool is_digit(char32_t character)
{
    return u_isdigit(static_cast<UChar32>(character));
}

bool is_word(char32_t character)
{
    const auto point = static_cast<UChar32>(character);
    return u_isUAlphabetic(point) || (U_GET_GC_MASK(point) & (U_GC_M_MASK | U_GC_ND_MASK | U_GC_PC_MASK)) != 0 ||
           u_hasBinaryProperty(point, UCHAR_JOIN_CONTROL);
}

// Simple folding, one character to one: `É` becomes `é`, and `ß` stays single instead of growing
// to two letters.
char32_t fold(char32_t character)
{
    return static_cast<char32_t>(u_foldCase(static_cast<UChar32>(character), U_FOLD_CASE_DEFAULT));
}

char32_t stand_in(char32_t character)
{
    if (is_word(character))
        return is_digit(character) ? any_digit : any_letter;
    return text::is_space(character) ? any_space : anything_else;
}

using Codes = std::unordered_map<char32_t, std::string>;

Codes assign_codes()
{
    constexpr int half = 13;
    Codes codes;
    // A to Z fold to something else and get no entry, which leaves the capitals to the pairs
    // below.
    for (char32_t ascii = 0; ascii < 0x80; ++ascii)
        if (fold(ascii) == ascii)
            codes[ascii] = std::string(1, static_cast<char>(ascii));

    int words = 0;
    int others = 0;
    for (const char32_t character : std::u32string{named} + any_letter + any_digit + any_space + anything_else) {
        if (is_word(character)) {
            // Number 0, `ª`, gets `AN`, number 13 gets `BN`, and number 168 would get `MZ`, the
            // last pair.
            codes[character] = {static_cast<char>('A' + words / half), static_cast<char>('N' + words % half)};
            ++words;
        } else {
            codes[character] = std::string(1, static_cast<char>(0x80 + others++));
        }
    }
    // Of the 169 pairs, `any_letter` and `any_digit` take two, which leaves 167 for `named`.
    if (words > half * half)
        throw std::logic_error{"the patterns' alphabet has too many word characters"};
    return codes;
}

const Codes& codes()
{
    static const Codes table = assign_codes();
    return table;
}

std::string escaped(std::string_view bytes)
{
    std::string written;
    // Anything but a letter is written in hex, so that a code such as `]` or `-` cannot act as
    // syntax: `.` becomes `\x2e`.
    for (const char byte : bytes)
        written += text::is_ascii_letter(byte) ? std::string(1, byte)
                                               : fmt::format("\\x{:02x}", static_cast<unsigned char>(byte));
    return written;
}

using CharacterSet = std::function<bool(char32_t)>;

/// An expression for one character of the set.
std::string any_of(const CharacterSet& set)
{
    std::string singles;
    std::map<char, std::string> seconds_by_first;
    for (const auto& [character, code] : codes())
        if (set(character))
            (code.size() == 1 ? singles : seconds_by_first[code.front()]) += code.back();

    // First letters with the same second letters share one alternative. AN, AO, BN and BO give
    // `[AB][NO]`; without BO they give `[B][N]|[A][NO]`.
    std::map<std::string, std::string> firsts_by_seconds;
    for (auto& [first, seconds] : seconds_by_first) {
        // The table is unordered, so equal sets would be spelled differently, and not meet under
        // one key, if they were not sorted.
        std::ranges::sort(seconds);
        firsts_by_seconds[seconds] += first;
    }

    std::string choice = singles.empty() ? "" : "[" + escaped(singles) + "]";
    for (const auto& [seconds, firsts] : firsts_by_seconds)
        choice += fmt::format("{}[{}][{}]", choice.empty() ? "" : "|", firsts, seconds);
    // The group makes a quantifier that follows apply to the whole choice, not to its last
    // alternative.
    return "(?:" + choice + ")";
}

class Translator {
public:
    explicit Translator(std::string_view pattern) : pattern_{pattern} {}

    std::string all()
    {
        std::string translated;
        while (offset_ < pattern_.size())
            translated += element();
        return translated;
    }

private:
    std::string element()
    {
        if (skip("\\b"))
            return "\\b";
        if (skip("."))
            return any_of([](char32_t character) { return character != '\n'; });
        if (skip("["))
            return any_of(bracketed_set());
        if (const auto set = named_set())
            return any_of(set);

        // ASCII stands for itself, be it a letter or part of the syntax.
        const bool is_escape = pattern_[offset_] == '\\';
        const char32_t character = literal();
        // An escaped ASCII character takes the hex form below instead, or `\.` would turn back
        // into a wildcard.
        if (character < 0x80 && !is_escape)
            return std::string(1, static_cast<char>(character));
        return "(?:" + escaped(codes().at(character)) + ")";
    }

    CharacterSet named_set()
    {
        if (skip("\\d"))
            return is_digit;
        if (skip("\\w"))
            return is_word;
        if (skip("\\W"))
            return std::not_fn(is_word);
        if (skip("\\s"))
            return text::is_space;
        return nullptr;
    }

    CharacterSet bracketed_set()
    {
        const bool negated = skip("^");
        std::vector<CharacterSet> members;
        while (!skip("]")) {
            // When `named_set` finds nothing it has not moved, so `range` starts at the same
            // place. An unclosed bracket ends in `next`, which throws.
            auto member = named_set();
            members.push_back(member ? std::move(member) : range());
        }
        return [negated, members](char32_t character) {
            return std::ranges::any_of(members, [&](const auto& has) { return has(character); }) != negated;
        };
    }

    CharacterSet range()
    {
        const char32_t first = literal();
        // A hyphen right before the closing bracket is a member itself: `[a-]` holds `a` and `-`.
        // A lone character is a range from itself to itself.
        const char32_t last = !pattern_.substr(offset_).starts_with("-]") && skip("-") ? literal() : first;
        if (last != first && last >= 0x80)
            refuse("a range beyond ASCII");
        return [first, last](char32_t character) { return first <= character && character <= last; };
    }

    char32_t literal()
    {
        const char32_t character = fold(skip("\\") ? escape() : next());
        if (character >= 0x80 && named.find(character) == std::u32string_view::npos)
            refuse(fmt::format("U+{:04X}, which is not in the alphabet", static_cast<std::uint32_t>(character)));
        return character;
    }

    char32_t escape()
    {
        if (skip("n"))
            return '\n';
        if (skip("x{a0}"))
            return U'\u00A0';
        const char32_t character = next();
        // `\S` and `\D` end here, so that a class without support is not taken for a plain letter.
        if (is_word(character))
            refuse("an unknown escape");
        return character;
    }

    char32_t next()
    {
        if (offset_ == pattern_.size())
            refuse("no proper end");
        return text::next_character(pattern_, offset_);
    }

    bool skip(std::string_view expected)
    {
        const bool found = pattern_.substr(offset_).starts_with(expected);
        offset_ += found ? expected.size() : 0;
        return found;
    }

    [[noreturn]] void refuse(std::string_view what) const
    {
        throw std::logic_error{fmt::format("a pattern has {}: {}", what, pattern_)};
    }

    std::string_view pattern_;
    std::size_t offset_ = 0;
};

} // namespace

std::string_view code_of(char32_t character)
{
    const auto own = codes().find(fold(character));
    // `Б` folds to `б`, which is not named, and so gets the code of `ж`.
    return own != codes().end() ? own->second : codes().at(stand_in(character));
}

std::string translate(std::string_view pattern)
{
    return Translator{pattern}.all();
}

} // namespace keldora::pattern::alphabet
