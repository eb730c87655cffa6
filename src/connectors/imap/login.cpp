#include "connectors/imap/login.hpp"

#include "base/text.hpp"
#include "connectors/place.hpp"

namespace keldora::imap {
namespace {

constexpr std::pair<std::string_view, std::string_view> providers[] = {
    {"imap.mail.me.com", "iCloud"},
    {"imap.mail.yahoo.com", "Yahoo"},
    {"imap.fastmail.com", "Fastmail"},
    {"imap.gmx.net", "GMX"},
};

} // namespace

Result<Login> Login::deserialize(const Json& stored)
{
    const auto json = TRY(connectors::as_object(stored, {"host", "port", "user"}));
    Login login;
    TRY(json::read(json, "host", login.host));
    TRY(json::read_if_present(json, "port", login.port));
    TRY(json::read(json, "user", login.user));
    return login;
}

std::string Login::account() const
{
    return text::contains(user, "@") ? user : user + "@" + host;
}

std::string Login::display_name() const
{
    for (const auto& [known_host, name] : providers)
        if (host == known_host)
            return std::string{name};
    return host;
}

void to_json(Json& json, const Login& login)
{
    json = {{"host", login.host}, {"port", login.port}, {"user", login.user}};
}

} // namespace keldora::imap
