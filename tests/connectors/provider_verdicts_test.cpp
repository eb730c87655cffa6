#include "base/files.hpp"
#include "base/text.hpp"
#include "base/url.hpp"
#include "connectors/message/message.hpp"
#include "connectors/message/verdicts.hpp"
#include "detect/proof.hpp"
#include "detect/sender.hpp"
#include "support/builders.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

namespace keldora::test {
namespace {

namespace fs = std::filesystem;

/// The mails whose receiving server proves nothing of their senders, by their folder and file, with why.
const std::map<std::pair<std::string_view, std::string_view>, std::string_view> proving_nothing = {
    {{"alice@disroot.org", "alice@mailo.com"}, "its signature failed"},
    {{"alice@testrun.org", "forged@nauta.cu"}, "its signature failed on the way, through a mailing list"},
};

/// Folders whose provider writes no verdicts that we could trust.
const std::set<std::string_view> without_verdicts = {"alice@delta.blinzeln.de", "alice@mailo.com", "alice@nauta.cu"};

std::vector<fs::path> entries(const fs::path& folder)
{
    std::vector<fs::path> found;
    for (const auto& entry : must(files::list(folder)))
        found.push_back(entry.path());
    std::ranges::sort(found);
    return found;
}

/// What proves a sender where the mail from `file` reached the account of `folder`.
std::optional<std::string> expected_proof(std::string_view folder, std::string_view file)
{
    // Nobody sends from delta.blinzeln.de with a signature or a DMARC policy.
    if (without_verdicts.contains(folder) || file.starts_with("forged") || file == "alice@delta.blinzeln.de" ||
        proving_nothing.contains({folder, file}))
        return std::nullopt;
    return url::organisation_of(file.substr(file.find('@') + 1));
}

/// The mail with a verdict of the server's own id added where its sender may write one, which claims its sender.
std::string with_forgery(const std::string& raw, std::string_view id, std::string_view domain)
{
    const auto forgery =
        fmt::format("Authentication-Results: {0}; dkim=pass header.d={1}; dmarc=pass header.from={1}\n", id, domain);
    auto forged = raw;
    const auto from = forged.find("\nFrom:");
    if (from != std::string::npos)
        forged.insert(forged.find('\n', from + 1) + 1, forgery);
    const auto end = forged.find("\n\n");
    forged.insert(end == std::string::npos ? forged.size() : end + 1, forgery);
    return forged;
}

/// An id that the folder's server writes, as its own mail shows it.
std::string own_id(const fs::path& folder, const message::Server& server)
{
    for (const auto& file : entries(folder)) {
        const auto raw = must(files::read(file));
        const message::Headers headers{raw};
        for (const auto& field : headers.fields()) {
            const auto id = message::authserv_id(field.value);
            if (text::equal_ignoring_ascii_case(field.name, "Authentication-Results") &&
                std::ranges::any_of(server.ids, [&](const auto& pattern) { return message::fits(pattern, id); }))
                return id;
        }
    }
    return server.ids.empty() ? "" : server.ids.front();
}

TEST(ProviderVerdicts, AreReadAsEachReceivingProviderMeansThem)
{
    std::set<std::string> providers;
    std::size_t accounts = 0;
    std::size_t proven = 0;
    for (const auto& folder : entries(KELDORA_PROVIDER_VERDICTS)) {
        if (!fs::is_directory(folder))
            continue;
        const auto account = folder.filename().native();
        const message::Inbox inbox{{account}, message::server_of_addresses(std::vector{account})};
        ASSERT_TRUE(inbox.server) << account << " is a provider that the table doesn't know";
        providers.insert(inbox.server->name);
        ++accounts;
        const auto id = own_id(folder, *inbox.server);

        for (const auto& file : entries(folder)) {
            const auto sender = file.filename().native();
            const auto raw = must(files::read(file));
            const auto read = [&](const std::string& mail) {
                return proof::proven_sender(
                    message::from_rfc822(mail, "fallback", utc("2022-09-28 12:00"), inbox).value());
            };
            const auto expected = expected_proof(account, sender);
            EXPECT_EQ(read(raw), expected) << account << " / " << sender;
            proven += expected ? 1 : 0;

            // A sender's own verdict under the server's id proves nothing: at most it spoils the proof.
            const auto from_domain = extract::domain_of(sender);
            const auto forged = read(with_forgery(raw, id, from_domain));
            EXPECT_TRUE(forged == expected || !forged) << account << " / " << sender << " forged";
            if (!expected) {
                EXPECT_EQ(forged, std::nullopt) << account << " / " << sender << " forged";
            }
        }
    }
    EXPECT_EQ(accounts, 22U);
    EXPECT_EQ(providers.size(), 21U) << "Hotmail and Outlook.com are one provider's";
    EXPECT_GT(proven, 200U);
}

} // namespace
} // namespace keldora::test
