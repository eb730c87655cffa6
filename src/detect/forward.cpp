#include "detect/forward.hpp"

#include "base/pattern.hpp"
#include "base/text.hpp"
#include "detect/dates.hpp"
#include "detect/mail_text.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <span>
#include <stdexcept>
#include <vector>

namespace keldora::forward {
namespace {

using pattern::Pattern;

constinit const Pattern FORWARD_SUBJECT{
    R"(^\s*(?:(?:re|aw|sv)\s*:\s*)?(?:fwd?|wg|tr|rv|reenv|enc|encaminhada|अग्रेषित|اعادة توجيه|توجيه)\s*:)"};

/// The line that opens a forwarded mail in a body, as mail programs write it in the seven languages, in lower case.
constexpr std::array<std::string_view, 18> markers{"forwarded message",
                                                   "begin forwarded message",
                                                   "original message",
                                                   "weitergeleitete nachricht",
                                                   "ursprüngliche nachricht",
                                                   "message transféré",
                                                   "message d'origine",
                                                   "mensagem encaminhada",
                                                   "mensagem original",
                                                   "mensaje reenviado",
                                                   "mensaje original",
                                                   "अग्रेषित संदेश",
                                                   "मूल संदेश",
                                                   "الرسالة الأصلية",
                                                   "الرسالة الاصلية",
                                                   "رسالة معاد توجيهها",
                                                   "رسالة محولة",
                                                   "رسالة مُعاد توجيهها"};

/// Forwards put the mail they pass on near their top.
constexpr std::size_t marker_reach = 8192;

constexpr std::array<std::string_view, 10> from_labels{"from",       "von",       "de",        "da", "van",
                                                       "expéditeur", "remetente", "remitente", "من", "प्रेषक"};
constexpr std::array<std::string_view, 8> subject_labels{"subject", "betreff", "objet",   "assunto",
                                                         "asunto",  "sujet",   "الموضوع", "विषय"};

constexpr std::array<std::string_view, 14> date_labels{"date",    "sent",    "datum",   "gesendet", "envoyé",
                                                       "data",    "enviado", "enviada", "fecha",    "enviado el",
                                                       "التاريخ", "تاريخ",   "दिनांक",   "तारीख"};

constexpr std::size_t longest_label = 40;

/// How many lines of a forward's header block are read before it is taken to be none.
constexpr std::size_t longest_header_block = 14;

/// The value of a "Label: value" line when its label is one of `labels`, as a mail program writes it, maybe in bold.
std::optional<std::string_view> value_of(std::string_view line, std::span<const std::string_view> labels)
{
    line = text::trim(text::strip(text::trim(line), ">*"));
    // A label is a word or two; npos is past that too.
    const auto colon = line.find(':');
    if (colon > longest_label)
        return std::nullopt;
    const auto label = text::lower(text::trim(text::strip(line.substr(0, colon), "*")));
    if (std::ranges::find(labels, label) == labels.end())
        return std::nullopt;
    return text::trim(text::strip(text::trim(line.substr(colon + 1)), "*"));
}

/// "Netflix <info@netflix.com>", "Netflix [mailto:info@netflix.com]" or a bare address.
bool read_sender(std::string_view value, MailMessage& original)
{
    auto address = value;
    auto name = std::string_view{};
    if (const auto open = value.find_first_of("<["); open != std::string_view::npos) {
        name = text::trim(text::strip(text::trim(value.substr(0, open)), "\"'"));
        address = value.substr(open + 1, value.find_first_of(">]", open) - open - 1);
        if (text::lower(address).starts_with("mailto:"))
            address.remove_prefix(7);
    }
    address = text::trim(address);
    const auto at = address.find('@');
    if (at == std::string_view::npos || at == 0 || address.find('.', at) == std::string_view::npos ||
        address.find_first_of(" \t<>") != std::string_view::npos)
        return false;
    original.from_name = std::string{name};
    original.from_address = text::ascii_lower(address);
    return true;
}

/// Whether a marker begins `head` at `at`, in any case. Lower case in ASCII alone keeps every offset.
bool marker_at(std::string_view head, std::size_t at, std::string_view marker)
{
    if (marker.size() > head.size() - at)
        return false;
    for (std::size_t byte = 0; byte < marker.size(); ++byte)
        if (text::ascii_lower(head[at + byte]) != marker[byte])
            return false;
    return true;
}

/// Words of which each marker holds one. They are rare in other text, so a search for them passes over most of a
/// mail at once, where a comparison at each byte would stop at nearly every word.
constexpr std::array<std::string_view, 5> marker_words{"message", "mensa", "nachricht", "संदेश", "رسالة"};

/// How far into a marker its word begins, at most: a marker begins no further than that before a word.
constexpr std::size_t word_reach = [] {
    std::size_t farthest = 0;
    for (const auto marker : markers) {
        auto offset = std::string_view::npos;
        for (const auto word : marker_words)
            offset = std::min(offset, marker.find(word));
        if (offset == std::string_view::npos)
            throw std::logic_error{"a marker holds none of the words searched for"};
        farthest = std::max(farthest, offset);
    }
    return farthest;
}();

/// The first place at or after `from` where one of the marker words begins in `lowered`; npos if none does.
std::size_t next_marker_word(std::string_view lowered, std::size_t from)
{
    auto first = std::string_view::npos;
    for (const auto word : marker_words) {
        // A word that begins before the first found so far may end after it.
        const auto end =
            first == std::string_view::npos ? lowered.size() : std::min(lowered.size(), first + word.size());
        const auto rest = lowered.substr(from, end - from);
        if (const void* const found = ::memmem(rest.data(), rest.size(), word.data(), word.size()))
            first = static_cast<std::size_t>(static_cast<const char*>(found) - lowered.data());
    }
    return first;
}

/// Where the first marker begins in `head`. Nearly every mail has none, so only the bytes shortly before a marker's
/// word are compared with the markers.
std::size_t first_marker(std::string_view head)
{
    const auto lowered = text::ascii_lower(head);
    // Every byte before `checked` has been compared already.
    std::size_t checked = 0;
    for (auto word = next_marker_word(lowered, 0); word != std::string_view::npos;
         word = next_marker_word(lowered, checked)) {
        for (auto at = std::max(checked, word >= word_reach ? word - word_reach : 0); at <= word; ++at)
            if (std::ranges::any_of(markers, [&](std::string_view marker) { return marker_at(lowered, at, marker); }))
                return at;
        checked = word + 1;
    }
    return std::string_view::npos;
}

/// Where the forwarded mail's header block begins: after the marker line, or at the top of a forward that has none.
std::optional<std::size_t> block_start(const MailMessage& mail)
{
    const auto first = first_marker(text::first_bytes(mail.text, marker_reach));
    if (first != std::string_view::npos) {
        const auto end = mail.text.find('\n', first);
        return end == std::string::npos ? mail.text.size() : end + 1;
    }
    if (FORWARD_SUBJECT.matches(pattern::Text{detect::normalise(mail.subject)}))
        return 0;
    return std::nullopt;
}

/// The day of a date line, as each mail program writes it: "Mon, 2 Mar 2026 at 09:12", "2. März 2026 um 10:00",
/// "qua., 4 de mar. de 2026". One not before the forward's own day is no date the original came on.
std::optional<Day> day_of_line(std::string_view value, Day forwarded_on)
{
    const auto normalised = detect::normalise(value);
    for (const auto& date : dates::find_all(pattern::Text{normalised}, forwarded_on))
        if (date.day <= forwarded_on)
            return date.day;
    return std::nullopt;
}

/// The original came as many days before the forward as its date line says.
void take_day(std::string_view value, MailMessage& original)
{
    const auto forwarded_on = detect::received_day(original);
    if (const auto day = day_of_line(value, forwarded_on))
        original.received -= forwarded_on - *day;
}

} // namespace

std::optional<MailMessage> original_of(const MailMessage& mail)
{
    const auto start = block_start(mail);
    if (!start)
        return std::nullopt;

    MailMessage original{.id = mail.id, .to = mail.to, .received = mail.received};
    bool has_sender = false;
    bool has_day = false;
    std::size_t at = *start;
    for (std::size_t lines = 0; at < mail.text.size() && lines < longest_header_block; ++lines) {
        const auto end = std::min(mail.text.find('\n', at), mail.text.size());
        const auto line = std::string_view{mail.text}.substr(at, end - at);
        at = end + 1;
        if (text::trim(line).empty()) {
            if (has_sender)
                break;
            continue;
        }
        if (const auto from = value_of(line, from_labels); from && !has_sender)
            has_sender = read_sender(*from, original);
        else if (const auto subject = value_of(line, subject_labels))
            original.subject = std::string{*subject};
        else if (const auto date = value_of(line, date_labels); date && !has_day) {
            take_day(*date, original);
            has_day = true;
        }
    }
    if (!has_sender)
        return std::nullopt;
    original.text = mail.text.substr(std::min(at, mail.text.size()));
    original.links = mail.links;
    return original;
}

} // namespace keldora::forward
