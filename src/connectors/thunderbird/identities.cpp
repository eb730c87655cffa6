#include "connectors/thunderbird/identities.hpp"

#include "base/text.hpp"
#include "connectors/thunderbird/preferences.hpp"

namespace keldora::thunderbird {

std::vector<std::string> addresses_in(const std::vector<Preference>& preferences)
{
    std::vector<std::string> addresses;
    for (const auto& [name, value] : preferences)
        if (name.starts_with("mail.identity.") && name.ends_with(".useremail") && text::contains(value, "@"))
            addresses.push_back(text::lower(text::valid_utf8(text::trim(value))));
    return addresses;
}

} // namespace keldora::thunderbird
