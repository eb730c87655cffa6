#pragma once

#include "connectors/oauth/provider.hpp"
#include "connectors/trust.hpp"

#include <functional>

namespace keldora::connectors {

/// Where the mail services are, and who vouches for their servers. By default the real ones.
struct MailServices {
    std::function<SourceResult<oauth::OAuthProvider>()> google = oauth::google;
    std::function<SourceResult<oauth::OAuthProvider>()> microsoft = oauth::microsoft;
    Trust trust;
};

} // namespace keldora::connectors
