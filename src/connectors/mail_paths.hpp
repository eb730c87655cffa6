#pragma once

/// Where the mail programs on this computer keep their data. An environment variable overrides each.

#include <filesystem>
#include <optional>
#include <vector>

namespace keldora::connectors {

/// Apple Mail's folder: `KELDORA_MAIL_ROOT`, else Library/Mail at home. Empty without a home.
[[nodiscard]] std::filesystem::path mail_root();

/// Whether Apple Mail's folder is there and may be listed.
[[nodiscard]] bool can_read_mail();

/// Thunderbird's folders: `KELDORA_THUNDERBIRD_ROOT` alone, else wherever a distribution's package,
/// the Snap or the Flatpak would keep one, whether it exists or not.
[[nodiscard]] std::vector<std::filesystem::path> thunderbird_roots();

/// Spark's command-line tool: `KELDORA_SPARK`, unchecked, else the one inside Spark's application.
[[nodiscard]] std::optional<std::filesystem::path> spark_cli();

} // namespace keldora::connectors
