#pragma once

/// The settings, and the other small JSON documents that are remembered under a key.

#include "core/settings.hpp"
#include "store/store.hpp"

#include <optional>
#include <string>

namespace keldora::store {

[[nodiscard]] StoreResult<std::optional<std::string>> get_value(Store& store, std::string_view key);
[[nodiscard]] StoreResult<> put_value(Store& store, std::string_view key, std::string_view text);

/// The defaults until some have been saved.
[[nodiscard]] StoreResult<Settings> load_settings(Store& store);
[[nodiscard]] StoreResult<> save_settings(Store& store, const Settings& settings);
/// Keeps their text under another key, and of their values those that can still be read; the rest take
/// their defaults.
[[nodiscard]] StoreResult<> set_settings_aside(Store& store);

} // namespace keldora::store
