#pragma once

/// The mail programs on this computer, as far as connecting them needs.

#include "base/result.hpp"
#include "core/source.hpp"

#include <cstddef>
#include <stop_token>
#include <string>
#include <vector>

namespace keldora::app {

class Opener;

/// The kinds of source that are here to be connected.
[[nodiscard]] std::vector<SourceKind> mail_apps();

/// Fails, in the user's words, unless Thunderbird has folders that Keldora can read.
[[nodiscard]] Result<> find_thunderbird_mail();

/// Shows Apple Mail's folder, so that the user can see to its permissions.
[[nodiscard]] Result<> open_mail_access(Opener& opener, const std::stop_token& stop);

/// How many accounts Spark lets Keldora read.
[[nodiscard]] Result<std::size_t> spark_shared(const std::stop_token& stop);
[[nodiscard]] Result<> open_spark();

} // namespace keldora::app
