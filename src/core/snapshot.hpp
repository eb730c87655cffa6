#pragma once

/// All that passes from the application to the widget: a file, and a signal that it has changed.

#include "base/clock.hpp"
#include "core/money.hpp"

#include <filesystem>
#include <span>
#include <vector>

namespace keldora {

/// The next charges and the totals.
struct Snapshot {
    /// A running trial. Its days stay texts, so that one which can't be read spoils no more than itself.
    struct Trial {
        TrialId id = 0;
        std::string service;
        std::optional<std::string> started_on;
        std::string ends_on;
        std::optional<std::string> price; ///< Worded for people.

        [[nodiscard]] static Result<Trial> deserialize(const Json& json);

        bool operator==(const Trial&) const = default;
    };

    UtcMoment generated_at; ///< Written, but never read back.
    std::vector<Trial> trials;
    std::vector<Money> still;
    std::vector<Money> saved_total;

    [[nodiscard]] static Result<Snapshot> deserialize(const Json& json);

    bool operator==(const Snapshot&) const = default;
};

void to_json(Json& json, const Snapshot::Trial& trial);
void to_json(Json& json, const Snapshot& snapshot);

namespace snapshot {

// The signal on the session bus. It carries nothing.
inline constexpr const char* bus_path = "/app/keldora/Widget";
inline constexpr const char* bus_interface = "app.keldora.Widget";
inline constexpr const char* reload_signal = "Reload";

/// With the eight running trials that charge soonest.
[[nodiscard]] Snapshot build(std::span<const Trial> trials, Now now);

/// Replaces the file in one step, so that the widget never reads half of it.
[[nodiscard]] Result<> save(const Snapshot& snapshot, const std::filesystem::path& data_folder);

/// None when the file is missing, or anything in it is wrong.
[[nodiscard]] std::optional<Snapshot> load(const std::filesystem::path& data_folder);

} // namespace snapshot
} // namespace keldora
