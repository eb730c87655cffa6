#include "connectors/message/inbox.hpp"

#include "base/text.hpp"

#include <utility>

namespace keldora::message {
namespace {

/// Google names its verdicts; Microsoft names no server on its one, and writes it above any that came with the mail.
constexpr std::pair<std::string_view, std::string_view> providers[] = {
    {"imap.gmail.com", "mx.google.com"},
    {"imap.googlemail.com", "mx.google.com"},
    {"pop.gmail.com", "mx.google.com"},
    {"outlook.office365.com", ""},
    {"imap-mail.outlook.com", ""},
    {"pop-mail.outlook.com", ""},
    {"outlook.live.com", ""},
};

} // namespace

std::vector<std::string> provider_ids(std::string_view host)
{
    const auto name = text::ascii_lower(text::strip(host, "."));
    for (const auto& [known, id] : providers)
        if (name == known)
            return {std::string{id}};
    return {};
}

} // namespace keldora::message
