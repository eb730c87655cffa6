/*
 * Turns short literals into the values that tests compare, and prints those values when a
 * comparison fails. Text goes through the iso parsers and then `must`, so a mistyped date throws
 * instead of giving a wrong value. The printers stand in the namespaces of the types they print,
 * because GoogleTest finds them by argument-dependent lookup.
 */
#include "support/builders.hpp"

#include "base/json.hpp"

namespace keldora {

void PrintTo(const Money& money, std::ostream* out)
{
    *out << money.minor << ' ' << money.currency;
}

void PrintTo(const Trial& trial, std::ostream* out)
{
    *out << json::write(trial);
}

void PrintTo(TimeOfDay time, std::ostream* out)
{
    *out << iso::format(time);
}

namespace test {

Day day(std::string_view text)
{
    return must(iso::parse_day(text));
}

LocalMoment local(std::string_view text)
{
    return must(iso::parse_local(text));
}

UtcMoment utc(std::string_view text)
{
    return must(iso::parse_utc(text));
}

Money eur(std::int64_t minor)
{
    return {minor, "EUR"};
}

Money usd(std::int64_t minor)
{
    return {minor, "USD"};
}

Trial trial(std::string service, std::string_view ends_on, std::optional<Money> price)
{
    // The creation moment is fixed, so records don't vary with the clock of the run.
    auto made = core::new_trial(std::move(service), "Added by hand", utc("2026-12-01 09:00"));
    made.ends_on = day(ends_on);
    // Without a price, both the amount and the currency stay as `new_trial` left them.
    if (price) {
        made.price_minor = price->minor;
        made.currency = price->currency;
    }
    return made;
}

Trial subscription(std::string service, std::string_view ends_on, std::optional<Money> price, BillingPeriod period)
{
    auto made = trial(std::move(service), ends_on, std::move(price));
    made.kind = TrialKind::subscription;
    made.billing_period = period;
    return made;
}

} // namespace test
} // namespace keldora

namespace std::chrono {

void PrintTo(keldora::Day day, std::ostream* out)
{
    *out << keldora::iso::format(day);
}

void PrintTo(keldora::LocalMoment moment, std::ostream* out)
{
    *out << keldora::iso::format(moment);
}

void PrintTo(keldora::UtcMoment instant, std::ostream* out)
{
    *out << keldora::iso::format(instant);
}

} // namespace std::chrono
