/*
 * Files trials under categories that the user types, and keeps one spelling for each.
 * `tidy_category` evens out the spaces, cuts the length and prefers a spelling already in the
 * store; blank text means no category. Setting goes through it each time, renaming only when more
 * than the case changes.
 */
#include "engine/categories.hpp"

#include "base/text.hpp"
#include "store/trials.hpp"

#include <fmt/format.h>

namespace keldora::engine {
namespace {

constexpr std::size_t longest_name = 40;

std::string single_spaced(const Category& typed)
{
    return typed ? fmt::format("{}", fmt::join(text::words(*typed), " ")) : "";
}

store::StoreResult<> file_under(store::Store& store, Trial trial, const Category& category, UtcMoment now)
{
    trial.category = category;
    trial.updated_at = now;
    TRY(store::save_trial(store, trial));
    return {};
}

} // namespace

store::StoreResult<Category> tidy_category(store::Store& store, const Category& typed)
{
    // Cut before the lookup, so that the text compared is the text that would be stored.
    std::string name{text::first_characters(single_spaced(typed), longest_name)};
    if (name.empty())
        return std::nullopt;
    const auto lower = text::lower(name);
    for (std::string& known : TRY(store::list_categories(store)))
        if (text::lower(known) == lower)
            return std::move(known);
    return name;
}

store::StoreResult<> set_category(store::Store& store, TrialId id, const Category& typed, UtcMoment now)
{
    const auto trial = TRY(store::get_trial(store, id));
    const auto category = TRY(tidy_category(store, typed));
    return file_under(store, trial, category, now);
}

store::StoreResult<> rename_category(store::Store& store, std::string_view from, const Category& typed, UtcMoment now)
{
    // Tidying would answer a change of case alone with the old spelling.
    Category to = single_spaced(typed);
    // A new name that another category already has merges the two under the known spelling, and a
    // blank one leaves the trials without a category.
    if (text::lower(*to) != text::lower(from))
        to = TRY(tidy_category(store, to));

    // Case counts in this comparison: `from` must be spelt as it is stored.
    for (const Trial& trial : TRY(store::list_trials(store)))
        if (trial.category == from)
            TRY(file_under(store, trial, to, now));
    return {};
}

} // namespace keldora::engine
