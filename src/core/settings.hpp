#pragma once

#include "base/calendar.hpp"
#include "base/json_fwd.hpp"
#include "base/names.hpp"

#include <cstdint>
#include <optional>
#include <string>

namespace keldora {

enum class Appearance { system, light, dark };

constexpr Names<3> names(Appearance)
{
    return {"system", "light", "dark"};
}

/// The user's whole configuration. A new `Settings` holds the defaults.
struct Settings {
    std::uint8_t first_warning_days = 3;
    bool final_warning = true; ///< A last reminder comes the day before the charge.
    TimeOfDay notify_at = time_of_day(9, 0);
    bool quiet_hours = true;
    TimeOfDay quiet_from = time_of_day(22, 0);
    TimeOfDay quiet_to = time_of_day(8, 0);
    Appearance appearance = Appearance::system;
    bool menu_bar_icon = true;  ///< There is an icon in the tray.
    bool menu_bar_days = true;  ///< That icon counts the days down.
    bool menu_bar_only = false; ///< There is no entry in the taskbar.
    bool launch_at_login = false;
    std::string currency = "EUR";
    bool onboarded = false;
    bool subscriptions = false; ///< Paid subscriptions are tracked beside trials.
    std::uint8_t renewal_warning_days = 7;
    bool assistants = false;
    bool island = true;
    bool tell_found = true;
    bool offers = false;
    bool updates = true;

    /// Missing keys take their defaults and unknown keys are ignored. An array holds the values in order.
    [[nodiscard]] static Result<Settings> deserialize(const Json& json);
    /// Every value of a document that can't be read as a whole that still can be; the defaults for the rest.
    [[nodiscard]] static Settings salvage(const Json& json);

    /// Gives each value that Settings doesn't offer, such as one edited by hand, its default, so that none can
    /// switch a reminder off unseen; and says which they were in the user's words. None when all were offered.
    [[nodiscard]] std::optional<std::string> keep_in_range();

    bool operator==(const Settings&) const = default;
};

void to_json(Json& json, const Settings& settings);

} // namespace keldora
