#pragma once

/// The settings, and the other small JSON documents that are remembered under a key.

#include "core/settings.hpp"
#include "store/store.hpp"

#include <optional>
#include <string>

namespace keldora::store {

[[nodiscard]] StoreResult<std::optional<std::string>> get_value(Store& store, std::string_view key);
[[nodiscard]] StoreResult<> put_value(Store& store, std::string_view key, std::string_view text);

/// The defaults until some have been saved. A value that Settings doesn't offer reads as its default.
[[nodiscard]] StoreResult<Settings> load_settings(Store& store);
/// A value that Settings doesn't offer is saved as its default.
[[nodiscard]] StoreResult<> save_settings(Store& store, Settings settings);
/// Saves the defaults in place of the stored values that Settings doesn't offer, such as one edited by hand,
/// and gives the sentence that tells the user which they were; none when all were offered.
[[nodiscard]] StoreResult<std::optional<std::string>> put_settings_in_range(Store& store);
/// Keeps their text under another key, and of their values those that can still be read; the rest take
/// their defaults.
[[nodiscard]] StoreResult<> set_settings_aside(Store& store);

} // namespace keldora::store
