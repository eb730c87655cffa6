/*
 * Reads, writes and repairs the settings, driven by one table that ties each JSON name to a
 * member, so that the same loop serves members of every type. deserialize fails at the first value
 * that it can't read, while salvage skips it and keeps the default. Neither compares the day
 * counts and the currency with what is on offer; keep_in_range does that, as a separate call on
 * the result.
 */
#include "core/settings.hpp"

#include "base/json.hpp"
#include "core/money.hpp"

#include <fmt/ranges.h>

#include <variant>
#include <vector>

namespace keldora {
namespace {

// Ties a name in the document to a member of Settings. The variant has one alternative for each
// member type, so a setting of another type needs its own here, and read and written must both
// handle it.
struct Key {
    const char* name;
    std::variant<bool Settings::*, std::uint8_t Settings::*, TimeOfDay Settings::*, Appearance Settings::*,
                 std::string Settings::*>
        member;
};

// The order is a format, not a choice of layout: settings sent as an array of their values are read by position,
// and the stored document lists them in this order. A new setting goes at the end, and none moves or goes.
constexpr Key keys[] = {
    {"first_warning_days", &Settings::first_warning_days},
    {"final_warning", &Settings::final_warning},
    {"notify_at", &Settings::notify_at},
    {"quiet_hours", &Settings::quiet_hours},
    {"quiet_from", &Settings::quiet_from},
    {"quiet_to", &Settings::quiet_to},
    {"appearance", &Settings::appearance},
    {"menu_bar_icon", &Settings::menu_bar_icon},
    {"menu_bar_days", &Settings::menu_bar_days},
    {"menu_bar_only", &Settings::menu_bar_only},
    {"launch_at_login", &Settings::launch_at_login},
    {"currency", &Settings::currency},
    {"onboarded", &Settings::onboarded},
    {"subscriptions", &Settings::subscriptions},
    {"renewal_warning_days", &Settings::renewal_warning_days},
    {"assistants", &Settings::assistants},
    {"island", &Settings::island},
    {"tell_found", &Settings::tell_found},
    {"offers", &Settings::offers},
    {"updates", &Settings::updates},
};

/// A count of days that the settings page offers from 0 up to `most`.
struct DayRange {
    std::uint8_t Settings::* member;
    // The highest count allowed, itself included; the type alone would let 255 through.
    std::uint8_t most;
    // Goes into the sentence for the user, as in "the first warning 3 days ahead, not 120".
    const char* what;
};

constexpr DayRange day_ranges[] = {
    {&Settings::first_warning_days, 90, "the first warning"},
    {&Settings::renewal_warning_days, 90, "the warning of a renewal"},
};

// Unlike a record's, the times in the settings have no seconds.

template <class T>
Result<> read(const Json& value, T& setting)
{
    if constexpr (std::same_as<T, TimeOfDay>)
        setting = TRY(iso::parse_hour_minute(TRY(json::as<std::string>(value))));
    else
        setting = TRY(json::as<T>(value));
    return {};
}

// The inverse of read: a type that is stored in a special form, as times are, must be handled
// alike in both.
template <class T>
Json written(const T& setting)
{
    if constexpr (std::same_as<T, TimeOfDay>)
        return iso::hour_minute(setting);
    else
        return setting;
}

Result<Json> with_keys(const Json& values)
{
    // A shorter array passes, and the settings it doesn't reach keep their defaults. A longer one
    // holds values that no key can name, so it fails.
    if (values.size() > std::size(keys))
        return fail("invalid length {}, expected at most {} elements", values.size(), std::size(keys));
    auto object = Json::object();
    // The array [5, false] becomes first_warning_days 5 and final_warning false.
    for (std::size_t index = 0; index < values.size(); ++index)
        object[keys[index].name] = values[index];
    return Result<Json>(tl::in_place, std::move(object));
}

} // namespace

Result<Settings> Settings::deserialize(const Json& json)
{
    // This calls itself only once, since with_keys gives an object.
    if (json.is_array())
        return deserialize(TRY(with_keys(json)));

    TRY(json::expect_object(json, "Settings"));
    Settings settings;
    for (const Key& key : keys)
        if (json.contains(key.name)) {
            TRY(json::expect_once(json, key.name));
            TRY(std::visit([&](auto member) { return read(json[key.name], settings.*member); }, key.member));
        }
    return settings;
}

Settings Settings::salvage(const Json& json)
{
    Settings settings;
    // Anything but an object gives plain defaults, so an array isn't salvaged by position.
    if (!json.is_object())
        return settings;
    for (const Key& key : keys)
        if (json.contains(key.name) && json::expect_once(json, key.name))
            std::visit(
                [&](auto member) {
                    // Read into a copy, so that the setting changes only when the whole value
                    // could be read.
                    auto value = settings.*member;
                    if (read(json[key.name], value))
                        settings.*member = std::move(value);
                },
                key.member);
    return settings;
}

std::optional<std::string> Settings::keep_in_range()
{
    const Settings defaults;
    std::vector<std::string> replaced;
    // The counts are unsigned, so only the upper end needs a check.
    for (const DayRange& range : day_ranges)
        if (this->*range.member > range.most) {
            // The text is made before the reset below, while the member still holds the refused
            // value.
            replaced.push_back(
                fmt::format("{} {} days ahead, not {}", range.what, defaults.*range.member, this->*range.member));
            this->*range.member = defaults.*range.member;
        }
    if (!money::is_currency_code(currency)) {
        // Written as a JSON string, the refused text stands in quotes, so even an empty one can be
        // seen in the sentence.
        replaced.push_back(fmt::format("the currency {}, not {}", defaults.currency, json::write(Json(currency))));
        currency = defaults.currency;
    }
    if (replaced.empty())
        return std::nullopt;
    return fmt::format("Some of Keldora's settings held what Settings doesn't offer, and are back to their defaults: "
                       "{}. Change them in Settings if you like.",
                       fmt::join(replaced, "; "));
}

void to_json(Json& json, const Settings& settings)
{
    // Each setting is written, even one at its default, so what is stored doesn't change meaning
    // if a default does.
    for (const Key& key : keys)
        json[key.name] = std::visit([&](auto member) { return written(settings.*member); }, key.member);
}

} // namespace keldora
