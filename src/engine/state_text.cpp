/*
 * Writes the state as JSON in one pass into a single buffer. `state_text` visits the members, and
 * the type of each picks its `write_member`: the two lists have their own here, and other types go
 * to the template in the header.
 */
#include "engine/state_text.hpp"

#include "engine/page_entry.hpp"

namespace keldora::engine {

void write_member(base::JsonText& text, std::string_view name, const Entries& entries)
{
    text.key(name);
    text.open_array();
    for (const TrialView& entry : entries)
        write_entry(text, entry);
    text.close_array();
}

void write_member(base::JsonText& text, std::string_view name, const SharedList<PaidSummary>& paid)
{
    text.key(name);
    text.open_array();
    for (const PaidSummary& summary : paid) {
        text.open_object();
        text.member("trial", summary.trial);
        text.member("count", summary.count);
        // Written here rather than through a tree: a state has a sum for each of thousands of subscriptions.
        text.key("total");
        // Written even when there are no sums, as an empty array.
        text.open_array();
        for (const Money& sum : summary.total) {
            text.open_object();
            text.member("minor", sum.minor);
            text.member("currency", sum.currency);
            text.close_object();
        }
        text.close_array();
        text.close_object();
    }
    text.close_array();
}

void write_entry(base::JsonText& text, const TrialView& entry)
{
    text.open_object();
    // The visitor decides which members are written and in what order.
    engine::each_page_member(entry, [&](const char* name, const auto& value) { text.member(name, value); });
    text.close_object();
}

std::string state_text(const UiState& state)
{
    // An entry takes 300 to 500 bytes.
    constexpr std::size_t per_entry = 512;
    base::JsonText text;
    // Room for the entries of both lists, and four more for the rest: 1,000 trials and none
    // refused reserve 1,004 times 512, or 514,048 bytes.
    text.reserve((state.trials.size() + state.refused.size() + 4) * per_entry);
    text.open_object();
    each_state_member(state, [&](const char* name, const auto& value) { write_member(text, name, value); });
    text.close_object();
    return std::move(text).take();
}

} // namespace keldora::engine
