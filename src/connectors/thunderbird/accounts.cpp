#include "connectors/thunderbird/accounts.hpp"

#include "base/text.hpp"

#include <algorithm>
#include <map>
#include <optional>

namespace keldora::thunderbird {
namespace {

namespace fs = std::filesystem;

struct ServerSettings {
    std::string host;
    std::string type;
    std::string relative;
    std::string absolute;
    std::string user;
};

/// "server2" and "hostname" of "mail.server.server2.hostname", for names under `prefix`.
std::optional<std::pair<std::string_view, std::string_view>> key_and_field(std::string_view name,
                                                                           std::string_view prefix)
{
    if (!name.starts_with(prefix))
        return std::nullopt;
    name.remove_prefix(prefix.size());
    const auto dot = name.find('.');
    if (dot == std::string_view::npos || dot == 0)
        return std::nullopt;
    return std::pair{name.substr(0, dot), name.substr(dot + 1)};
}

/// Where the account's mail is, within the profile. Its settings keep the folder both within the profile and as a
/// whole path; the whole path is stale once the profile has been moved, so only its last two parts are trusted then.
fs::path folder_of(const ServerSettings& server, const fs::path& profile)
{
    constexpr std::string_view profile_mark = "[ProfD]";
    if (server.relative.starts_with(profile_mark))
        return fs::path{server.relative.substr(profile_mark.size())}.lexically_normal();
    const fs::path whole{server.absolute};
    const auto within = whole.lexically_relative(profile);
    if (!whole.empty() && !within.empty() && *within.begin() != "..")
        return within.lexically_normal();
    if (whole.has_parent_path())
        return whole.parent_path().filename() / whole.filename();
    return {};
}

void add_address(std::vector<std::string>& addresses, std::string_view address)
{
    auto lower = text::lower(text::valid_utf8(text::trim(address)));
    if (text::contains(lower, "@") && std::ranges::find(addresses, lower) == addresses.end())
        addresses.push_back(std::move(lower));
}

} // namespace

std::vector<Account> accounts_in(const std::vector<Preference>& preferences, const fs::path& profile)
{
    std::map<std::string, ServerSettings, std::less<>> servers;
    std::map<std::string, std::string, std::less<>> identities;
    std::map<std::string, std::pair<std::string, std::string>, std::less<>> accounts; ///< Server and identities.
    for (const auto& [name, value] : preferences) {
        if (const auto server = key_and_field(name, "mail.server.")) {
            auto& settings = servers[std::string{server->first}];
            const auto field = server->second;
            if (field == "hostname")
                settings.host = value;
            else if (field == "type")
                settings.type = value;
            else if (field == "directory-rel")
                settings.relative = value;
            else if (field == "directory")
                settings.absolute = value;
            else if (field == "userName")
                settings.user = value;
        } else if (const auto identity = key_and_field(name, "mail.identity.");
                   identity && identity->second == "useremail") {
            identities[std::string{identity->first}] = value;
        } else if (const auto account = key_and_field(name, "mail.account.")) {
            if (account->second == "server")
                accounts[std::string{account->first}].first = value;
            else if (account->second == "identities")
                accounts[std::string{account->first}].second = value;
        }
    }

    std::vector<Account> found;
    for (const auto& [key, server] : servers) {
        Account account{.host = server.type == "none" ? "" : server.host, .folder = folder_of(server, profile)};
        if (account.folder.empty())
            continue;
        for (const auto& [account_key, joined] : accounts)
            if (joined.first == key)
                for (const auto identity : text::split(joined.second, ','))
                    if (const auto address = identities.find(text::trim(identity)); address != identities.end())
                        add_address(account.addresses, address->second);
        add_address(account.addresses, server.user);
        found.push_back(std::move(account));
    }
    return found;
}

} // namespace keldora::thunderbird
