/*
 * Picks out the verdicts that the inbox's own server can be taken to have written. own_verdicts
 * gives up at once when the server or its ids are unknown; otherwise it sets up a Reading, which
 * matches headers against that server's patterns. From there, alone searches all headers and wants
 * exactly one match, while on_top searches only above mail_start and may go on through a run. An
 * empty result means that nothing is proved.
 */
#include "connectors/message/verdicts.hpp"

#include "base/text.hpp"
#include "connectors/message/mime.hpp"
#include "detect/proof.hpp"

#include <algorithm>

namespace keldora::message {
namespace {

/// Headers that a mail has when it is sent, and that no server on its way writes.
constexpr std::string_view senders_headers[] = {
    "From",           "Sender",           "Reply-To",    "To",         "Cc",           "Subject",
    "Date",           "Message-ID",       "In-Reply-To", "References", "MIME-Version", "Content-Type",
    "DKIM-Signature", "List-Unsubscribe", "List-Id",
};

bool is_named(const Headers::Field& field, std::string_view name)
{
    return text::equal_ignoring_ascii_case(field.name, name);
}

bool is_verdict(const Headers::Field& field)
{
    return is_named(field, "Authentication-Results");
}

/// The host that a `Received` header names after "by".
std::string_view received_by(std::string_view value)
{
    // The part from the first semicolon on, which holds the date, is cut off. "from a.org by
    // mx.b.org with SMTP; Mon" gives "mx.b.org"; a header without "by", or with nothing after it,
    // gives an empty host.
    const auto words = text::words(value.substr(0, value.find(';')));
    const auto by = std::ranges::find_if(words, [](auto word) { return text::equal_ignoring_ascii_case(word, "by"); });
    return by == words.end() || by + 1 == words.end() ? std::string_view{} : *(by + 1);
}

// Keeps references only, so the headers and the server must outlive it.
class Reading {
public:
    Reading(const Headers& headers, const Server& server) : fields_{headers.fields()}, server_{server} {}

    [[nodiscard]] bool is_its(std::size_t index) const
    {
        if (!is_verdict(fields_[index]))
            return false;
        const auto id = authserv_id(fields_[index].value);
        return std::ranges::any_of(server_.ids, [&](const std::string& pattern) { return fits(pattern, id); });
    }

    /// Whether its run ends with the header at `index`.
    [[nodiscard]] bool closes(std::size_t index) const
    {
        // Without a closing method no header closes the run, and it goes on until a header that
        // isn't the server's or the start of the mail.
        const auto closing = server_.layout.closing;
        return !closing.empty() && std::ranges::any_of(proof::verdicts_in(fields_[index].value),
                                                       [&](const auto& verdict) { return verdict.method == closing; });
    }

    /// Whether the nearest hop above the header is the one below which the server writes its verdicts.
    [[nodiscard]] bool stands_under_its_hop(std::size_t index) const
    {
        const auto under = server_.layout.under;
        if (under.empty())
            return true;
        // Only the nearest `Received` counts: when its host doesn't fit, those further up aren't
        // asked. The index is tested before it is lowered, so the loop ends after header 0 without
        // wrapping round.
        for (auto above = index; above-- > 0;)
            if (is_named(fields_[above], "Received"))
                return fits(under, received_by(fields_[above].value));
        return false;
    }

    [[nodiscard]] std::optional<std::size_t> first_on_top(std::size_t start) const
    {
        // `start` itself is left out, as it belongs to the mail as sent.
        for (std::size_t index = 0; index < start; ++index)
            if (is_its(index))
                return index;
        return std::nullopt;
    }

    [[nodiscard]] std::vector<std::size_t> all() const
    {
        std::vector<std::size_t> found;
        for (std::size_t index = 0; index < fields_.size(); ++index)
            if (is_its(index))
                found.push_back(index);
        return found;
    }

    [[nodiscard]] std::string text_of(std::size_t index) const
    {
        return mime::header_text(text::trim(fields_[index].value));
    }

private:
    const std::vector<Headers::Field>& fields_;
    const Server& server_;
};

OwnVerdicts alone(const Reading& reading)
{
    // With two matches nothing tells which is the server's, so neither is used. The position is
    // left empty even for a single match, since the header may stand below the mail's own lines.
    const auto found = reading.all();
    if (found.size() != 1)
        return {};
    return {{reading.text_of(found.front())}, std::nullopt};
}

OwnVerdicts on_top(const Reading& reading, const Layout& layout, std::size_t start)
{
    // Only the topmost match is tried. If it doesn't stand under the required hop, a lower one
    // isn't taken in its place.
    const auto first = reading.first_on_top(start);
    if (!first || !reading.stands_under_its_hop(*first))
        return {};
    OwnVerdicts own{{reading.text_of(*first)}, first};
    if (layout.shape != Shape::run)
        return own;
    // The header before is asked first, so the closing one is kept and the next is not. With "spf"
    // closing and matches for dkim, spf and dmarc at 2, 3 and 4, the run is 2 and 3.
    for (auto index = *first + 1; !reading.closes(index - 1) && index < start && reading.is_its(index); ++index)
        own.texts.push_back(reading.text_of(index));
    return own;
}

} // namespace

std::string authserv_id(std::string_view verdict)
{
    auto first = text::trim(verdict.substr(0, verdict.find(';')));
    // A comment may come before it.
    while (first.starts_with('('))
        first = text::trim_start(first.substr(std::min(first.find(')') + 1, first.size())));
    // The name ends at a blank or a comment, so "mx.b.org 1" gives "mx.b.org".
    const auto name = first.substr(0, std::min(first.find_first_of(" \t\r\n("), first.size()));
    // An equals sign shows that this is already a result: "spf=pass (…)" names no server and gives
    // an empty id.
    if (text::contains(name, "="))
        return {};
    return text::ascii_lower(name);
}

std::size_t mail_start(const Headers& headers)
{
    // For Received, Authentication-Results, Received, From the result is 3. The first match
    // decides, even if a server's header follows it.
    const auto& fields = headers.fields();
    const auto found = std::ranges::find_if(fields, [](const Headers::Field& field) {
        return std::ranges::any_of(senders_headers, [&](std::string_view name) { return is_named(field, name); });
    });
    return static_cast<std::size_t>(found - fields.begin());
}

OwnVerdicts own_verdicts(const Headers& headers, const std::optional<Server>& server)
{
    if (!server || server->ids.empty())
        return {};
    const Reading reading{headers, *server};
    if (server->layout.shape == Shape::alone)
        return alone(reading);
    // What stands below where the mail as it was sent begins, its sender wrote.
    return on_top(reading, server->layout, mail_start(headers));
}

} // namespace keldora::message
