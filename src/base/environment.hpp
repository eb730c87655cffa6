#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace keldora::base {

/// The variable's value, which may be empty; none when it is not set.
[[nodiscard]] std::optional<std::string> environment(const char* name);

/// Empty when `HOME` is not set.
[[nodiscard]] std::filesystem::path home_folder();
/// `XDG_DATA_HOME` or its default; empty when neither it nor `HOME` is set.
[[nodiscard]] std::filesystem::path data_home();
/// `XDG_CONFIG_HOME` or its default, likewise.
[[nodiscard]] std::filesystem::path config_home();
/// `XDG_CACHE_HOME` or its default, likewise: what can be made again, and may go at any time.
[[nodiscard]] std::filesystem::path cache_home();

/// Where Keldora keeps everything: `KELDORA_DATA_DIR`, else app.keldora in the data home. Empty when
/// there is no home to keep it in.
[[nodiscard]] std::filesystem::path data_folder();

} // namespace keldora::base
