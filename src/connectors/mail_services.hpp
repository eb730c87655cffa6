#pragma once

#include "connectors/oauth/provider.hpp"
#include "connectors/trust.hpp"

#include <functional>

namespace keldora {

/// Where the mail services are, and who vouches for their servers. By default the real ones.
struct MailServices {
    std::function<SourceResult<OAuthProvider>()> google = oauth::google;
    std::function<SourceResult<OAuthProvider>()> microsoft = oauth::microsoft;
    Trust trust;
};

} // namespace keldora
