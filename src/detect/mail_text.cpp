#include "detect/mail_text.hpp"

#include "base/text.hpp"
#include "base/zone.hpp"
#include "detect/catalogue.hpp"
#include "detect/phrases.hpp"
#include "detect/sender.hpp"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

namespace keldora::detect {
namespace {

constexpr std::size_t body_limit = 8192;

struct Range {
    char32_t first;
    char32_t last;
};

constexpr Range dropped[] = {
    {0x00AD, 0x00AD}, // soft hyphen
    {0x034F, 0x034F}, // combining grapheme joiner
    {0x0640, 0x0640}, // tatweel
    {0x064B, 0x0652}, // harakat
    {0x0670, 0x0670}, // superscript alef
    {0x093C, 0x093C}, // nukta
    {0x200B, 0x200F}, // zero widths, direction marks
    {0x202A, 0x202E}, // embeddings and overrides
    {0x2066, 0x2069}, // isolates
    {0xFEFF, 0xFEFF}, // zero-width no-break space
};

constexpr char32_t zeros[] = {0x0660, 0x06F0, 0x0966};

constexpr std::pair<char32_t, char32_t> plain_forms[] = {
    {0x00B4, '\''},   {0x2011, '-'},    {0x2013, '-'},    {0x2018, '\''},   {0x2019, '\''},   {0x201C, '"'},
    {0x201D, '"'},    {0x060C, ','},    {0x066C, ','},    {0x061B, ';'},    {0x061F, '?'},    {0x066B, '.'},
    {0x0964, '.'},    {0x0970, '.'},    {0x0622, 0x0627}, {0x0623, 0x0627}, {0x0625, 0x0627}, {0x0671, 0x0627},
    {0x0901, 0x0902}, {0x0958, 0x0915}, {0x0959, 0x0916}, {0x095A, 0x0917}, {0x095B, 0x091C}, {0x095C, 0x0921},
    {0x095D, 0x0922}, {0x095E, 0x092B}, {0x095F, 0x092F},
};

bool is_ascii(char byte)
{
    return static_cast<unsigned char>(byte) < 0x80;
}

bool is_dropped(char32_t character)
{
    if (character < 0x80)
        return character == '\r';
    return text::is_invisible(character) || std::ranges::any_of(dropped, [&](Range range) {
               return range.first <= character && character <= range.last;
           });
}

/// A text in the forms that it stands for, and where a place of the original lies in it.
struct Composed {
    std::string text;
    /// None when the place lies within a stretch that is composed as a whole, which its part before the place would
    /// not compose to.
    std::optional<std::size_t> mark;
};

/// Compatibility forms read as what they stand for: mathematical letters, ligatures, full widths, presentation forms.
/// A trade mark sign stays a sign, not the letters "TM" glued to a name.
Composed composed(std::string_view text, std::size_t mark)
{
    // Mail is mostly ASCII, which these forms leave as it is, so only the stretches around other characters are
    // composed: each from the ASCII character before it, with which a mark may combine, up to the next ASCII one. No
    // composition joins a character to the ASCII one after it, so the stretches compose as the whole would.
    Composed whole;
    whole.text.reserve(text.size());
    std::size_t done = 0;
    for (;;) {
        const auto other = text.begin() + static_cast<std::ptrdiff_t>(text::end_of_ascii(text, done));
        const auto from = other == text.end()
                              ? text.size()
                              : static_cast<std::size_t>(other - text.begin()) - (other > text.begin() + done ? 1 : 0);
        if (done <= mark && mark <= from)
            whole.mark = whole.text.size() + (mark - done);
        whole.text.append(text.substr(done, from - done));
        if (other == text.end())
            return whole;
        const auto to = static_cast<std::size_t>(std::find_if(other, text.end(), is_ascii) - text.begin());
        const auto stretch = text.substr(from, to - from);
        whole.text.append(
            text::compatible(text::replace_all(text::replace_all(stretch, "\u2122", " "), "\u2120", " ")));
        if (mark == to)
            whole.mark = whole.text.size();
        done = to;
    }
}

/// A letter, then something drawn as nothing, then a letter: a name written so that filters miss it.
bool hides_between_letters(std::string_view text)
{
    bool after_letter = false;
    bool hidden = false;
    for (std::size_t offset = 0; offset < text.size();) {
        // No ASCII character is drawn as nothing, so most of a mail is passed over a stretch at a time: only its
        // first letter may follow something hidden, and only its last may come before it.
        if (is_ascii(text[offset])) {
            if (hidden && text::is_ascii_letter(text[offset]))
                return true;
            offset = text::end_of_ascii(text, offset);
            after_letter = text::is_ascii_letter(text[offset - 1]);
            hidden = false;
            continue;
        }
        const char32_t character = text::next_character(text, offset);
        // Mathematical letters only dress a name up as something else.
        if (character >= 0x1D400 && character <= 0x1D7FF)
            return true;
        // A soft hyphen only marks where a long word may break.
        if (text::is_invisible(character) && character != 0x00AD) {
            hidden = hidden || after_letter;
            continue;
        }
        const bool letter = character < 0x80 && text::is_ascii_letter(static_cast<char>(character));
        if (hidden && letter)
            return true;
        after_letter = letter;
        hidden = false;
    }
    return false;
}

char32_t plain_form(char32_t character)
{
    // Every form that changes lies beyond ASCII, and nearly every character is ASCII.
    if (character < 0x80)
        return character;
    for (const char32_t zero : zeros)
        if (zero <= character && character <= zero + 9)
            return '0' + (character - zero);
    for (const auto& [from, to] : plain_forms)
        if (character == from)
            return to;
    return character;
}

bool is_visible_ascii(char byte)
{
    return byte > ' ' && byte <= '~';
}

/// Whether the eight bytes at `at` stay as they are, with the byte before them: visible ASCII, or single spaces.
/// Most of a mail is such text, and it is passed over a word of bytes at a time.
bool plain_word_at(std::string_view text, std::size_t at)
{
    static_assert(std::endian::native == std::endian::little, "the first byte is the lowest");
    constexpr std::uint64_t ones = 0x0101'0101'0101'0101U;
    constexpr std::uint64_t high = 0x8080'8080'8080'8080U;
    std::uint64_t word = 0;
    std::memcpy(&word, text.data() + at, sizeof word);
    // Without their high bits, no byte carries into the next: below a space, a byte plus 0x60 stays below 0x80;
    // only 0x7F plus one reaches it.
    const auto low = word & ~high;
    const auto control = ~(low + (0x60 * ones)) & high;
    const auto deleted = (low + ones) & high;
    if (((word & high) | control | deleted) != 0)
        return false;
    // Every byte is ASCII now, and each space one that is nothing after the bytes ^ 0x20.
    const auto spaces = ~((word ^ (0x20 * ones)) + (0x7F * ones)) & high;
    return (spaces & (spaces << 8)) == 0 && ((spaces & 0x80) == 0 || text[at - 1] != ' ');
}

/// A normalised text, and how much of it normalising only the bytes before a place gives: none when that would not
/// be the start of the whole.
struct Normalised {
    std::string text;
    std::optional<std::size_t> before_mark;
};

Normalised normalised_with_mark(std::string_view raw, std::size_t mark)
{
    const auto whole = composed(raw, mark);
    const std::string_view text = whole.text;
    Normalised normalised;
    std::string& plain = normalised.text;
    plain.reserve(text.size());
    int line_breaks = 0;

    // Up to the mark, the text is read as if it ended there, which it would for the bytes before it alone; the line
    // breaks that it ends with are then only pending, as they are at the end.
    const auto passing_mark = [&](std::size_t offset) {
        if (whole.mark == offset)
            normalised.before_mark = plain.size();
    };
    for (std::size_t offset = 0; offset < text.size();) {
        passing_mark(offset);
        const auto limit = whole.mark && offset < *whole.mark ? *whole.mark : text.size();
        // Most of any mail takes this way: plain words with one space between them, which stay as they are.
        if (line_breaks == 0 && is_visible_ascii(text[offset])) {
            auto end = offset + 1;
            while (limit - end >= sizeof(std::uint64_t) && plain_word_at(text, end))
                end += sizeof(std::uint64_t);
            while (end < limit && (is_visible_ascii(text[end]) || (text[end] == ' ' && text[end - 1] != ' ')))
                ++end;
            plain.append(text, offset, end - offset);
            offset = end;
            continue;
        }

        const char32_t character = text::next_character(text, offset);
        if (is_dropped(character))
            continue;
        if (character == '\n') {
            ++line_breaks;
        } else if (text::is_space(character)) {
            if (!plain.ends_with(' '))
                plain += ' ';
        } else {
            if (line_breaks > 0 && !plain.empty()) {
                plain.erase(plain.find_last_not_of(' ') + 1);
                // The spaces that the bytes before the mark end with are gone from the whole text, not from theirs.
                if (normalised.before_mark > plain.size())
                    normalised.before_mark.reset();
                plain += line_breaks == 1 || plain.empty() ? ' ' : '\n';
            }
            text::append(plain, plain_form(character));
            line_breaks = 0;
        }
    }
    passing_mark(text.size());
    return normalised;
}

MailText mail_text(const MailMessage& mail)
{
    const auto body = text::first_bytes(mail.text, body_limit);
    auto [normalised_body, opening] = normalised_with_mark(body, text::first_bytes(body, opening_bytes).size());
    MailText whole{.text = normalise(mail.subject) + '\n'};
    whole.body_start = whole.text.size();
    if (opening)
        whole.opening_end = whole.body_start + *opening;
    whole.text += normalised_body;
    return whole;
}

} // namespace

std::string normalise(std::string_view raw)
{
    return normalised_with_mark(raw, raw.size()).text;
}

std::string text_of(const MailMessage& mail)
{
    return mail_text(mail).text;
}

bool is_disguised(const MailMessage& mail)
{
    return hides_between_letters(mail.subject) || hides_between_letters(mail.from_name) ||
           hides_between_letters(text::first_bytes(mail.text, body_limit));
}

Day received_day(const MailMessage& mail)
{
    return day_of(to_local(mail.received, Zone::system_as_found));
}

Reading::Reading(const MailMessage& message) : Reading{message, mail_text(message)} {}

Reading::Reading(const MailMessage& message, MailText&& read)
    : mail{message},
      normalised{std::move(read.text)},
      text{normalised, pattern::Recall::whole_text},
      subject{text.window(0, normalised.find('\n'))},
      day{received_day(message)},
      sender{extract::sending_service(message)},
      disguised{is_disguised(message)},
      body_start_{read.body_start},
      opening_end_{read.opening_end}
{}

std::optional<pattern::Window> Reading::opening() const
{
    if (!opening_end_)
        return std::nullopt;
    return text.window(body_start_, *opening_end_);
}

pattern::Window Reading::head(std::size_t characters) const
{
    return text.window(0, subject.end + text::first_characters(text.window(subject.end).str(), characters).size());
}

const std::vector<dates::FoundDate>& Reading::dates() const
{
    if (!dates_)
        dates_ = dates::find_all(text, day);
    return *dates_;
}

bool Reading::offers_unsubscribing() const
{
    if (!unsubscribe_)
        unsubscribe_ = phrases::UNSUBSCRIBE.matches(mail.text);
    return *unsubscribe_;
}

} // namespace keldora::detect
