#pragma once

#include "base/json_fwd.hpp"
#include "connectors/oauth/sign_in.hpp"

namespace keldora::outlook {

/// Whose mailbox a listing of messages with their recipients comes from. Leave to read mail is no
/// leave to read the profile, and for many accounts the listing names its owner only by an opaque
/// id; the address is then the one that most of the messages went to.
[[nodiscard]] oauth::Account mailbox_address(const Json& listing);

} // namespace keldora::outlook
