/*
 * Writes trials out as CSV text. `write` drops the dismissed ones, sorts the rest and puts each
 * through `row_of`, which makes the texts of the cells, and `write_row`, which joins them. One
 * choice, passed in by the caller, runs through it all: a decimal comma changes both the mark
 * inside amounts and the separator between cells, so the two never clash.
 */
#include "app/data/sheet.hpp"

#include "base/handle.hpp"
#include "base/iso_time.hpp"
#include "base/saturating.hpp"
#include "base/text.hpp"
#include "core/money.hpp"

#include <fmt/format.h>
#include <langinfo.h>

#include <algorithm>
#include <array>
#include <clocale>
#include <tuple>

namespace keldora::app::sheet {
namespace {

using Row = std::array<std::string, 13>;

constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";

std::string write_cell(char separator, std::string_view value)
{
    auto cell = text::replace_controls(value, " ");
    // Names and notes come from mail, and must never run as a formula.
    if (text::trim_start(cell).find_first_of("=+-@") == 0)
        cell.insert(0, "'");
    // Control characters have become spaces by now, so only the separator and the quote mark call
    // for quoting. Between semicolons, 9,99 stays bare.
    if (cell.find_first_of({separator, '"'}) == std::string::npos)
        return cell;
    return '"' + text::replace_all(cell, "\"", "\"\"") + '"';
}

std::string write_row(char separator, const Row& cells)
{
    std::string line;
    for (const auto& cell : cells)
        line += write_cell(separator, cell) + separator;
    line.pop_back();
    return line + "\r\n";
}

std::string format_amount(bool comma, std::int64_t minor, std::string_view currency)
{
    const auto decimals = static_cast<std::size_t>(money::decimals(currency));
    // The zeros leave at least one digit before the mark, and a minus sign takes a place of its
    // own. With two decimals, 5 becomes 005 and then 0.05, and -5 becomes -005 and then -0.05.
    auto amount = fmt::format("{:0{}}", minor, decimals + (minor < 0 ? 2 : 1));
    if (decimals > 0)
        amount.insert(amount.size() - decimals, comma ? "," : ".");
    return amount;
}

void sort_rows(std::vector<Trial>& rows)
{
    // False sorts before true, hence the negated tests. Records that are equal in all three keep
    // their order.
    std::ranges::stable_sort(rows, {}, [](const Trial& row) {
        return std::tuple{row.kind != TrialKind::subscription, row.status != Status::active, text::lower(row.service)};
    });
}

std::string capitalised(std::string_view word)
{
    // The word must not be empty, or `substr(1)` throws.
    return text::ascii_upper(word.substr(0, 1)).append(word.substr(1));
}

std::string status_text(Status status)
{
    switch (status) {
    case Status::detected: return "To check";
    case Status::active: return "Running";
    case Status::converted: return "Charged";
    default: return capitalised(name_of(status));
    }
}

Row row_of(const Trial& trial, bool comma)
{
    std::string price, currency, paid, yearly; // NOLINT(readability-isolate-declaration): all empty without a price.
    if (trial.price_minor) {
        currency = trial.currency.value_or("EUR");
        price = format_amount(comma, *trial.price_minor, currency);
        paid = capitalised(name_of(trial.billing_period));
        // A price of zero is still shown as a price, but has no yearly sum.
        if (const auto sum = saturating::multiply(*trial.price_minor, core::charges_a_year(trial.billing_period));
            sum > 0)
            yearly = format_amount(comma, sum, currency);
    }
    const auto day = [](std::optional<Day> known) { return known ? iso::format(*known) : ""; };
    return {trial.service,
            capitalised(name_of(trial.kind)),
            status_text(trial.status),
            price,
            currency,
            paid,
            yearly,
            day(trial.started_on),
            day(trial.ends_on),
            day(trial.closed_on),
            trial.source,
            trial.category.value_or(""),
            trial.notes};
}

} // namespace

bool locale_has_decimal_comma()
{
    // A locale object of its own, for numbers only, leaves the locale of the process alone.
    // Without one the answer is no, which means commas between cells.
    const Handle<std::remove_pointer_t<locale_t>, freelocale> users{newlocale(LC_NUMERIC_MASK, "", nullptr)};
    return users && std::string_view{nl_langinfo_l(RADIXCHAR, users.get())} == ",";
}

std::string write(std::vector<Trial> trials, bool comma)
{
    std::erase_if(trials, [](const Trial& trial) { return trial.status == Status::dismissed; });
    sort_rows(trials);

    const char separator = comma ? ';' : ',';
    std::string file{byte_order_mark};
    // The titles must keep the order of `row_of`. One too few would still compile, and leave the
    // last column without a title.
    file += write_row(separator, {"Service", "Type", "Status", "Price", "Currency", "Paid", "A year",
                                  "Started or last paid", "Charges on", "Closed on", "Found in", "Category", "Notes"});
    for (const Trial& trial : trials)
        file += write_row(separator, row_of(trial, comma));
    return file;
}

} // namespace keldora::app::sheet
