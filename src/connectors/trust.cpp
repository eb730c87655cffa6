#include "connectors/trust.hpp"

#include "base/glib.hpp"
#include "base/text.hpp"

namespace keldora::connectors {

Result<std::shared_ptr<GTlsDatabase>> Trust::database() const
{
    glib::Error error;
    glib::Object<GTlsDatabase> database{authority_.empty()
                                            ? g_tls_backend_get_default_database(g_tls_backend_get_default())
                                            : g_tls_file_database_new(authority_.c_str(), error.out())};
    if (!database)
        return fail(error ? error.message() : "the system has no trusted certificates");
    return database;
}

bool is_loopback(const std::string& host)
{
    const glib::Object<GInetAddress> address{g_inet_address_new_from_string(host.c_str())};
    return address ? g_inet_address_get_is_loopback(address.get()) : text::equal_ignoring_ascii_case(host, "localhost");
}

} // namespace keldora::connectors
