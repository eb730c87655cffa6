#include "app/platform/opener.hpp"

namespace keldora::app {

Result<> open_url(Opener& opener, const std::string& address, std::stop_token stop)
{
    if (!address.starts_with("https://"))
        return fail("That page isn't safe to open.");
    if (!opener.open(address, std::move(stop)))
        return fail("The browser didn't open.");
    return {};
}

} // namespace keldora::app
