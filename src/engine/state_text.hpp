#pragma once

/// The pages' state as the text that they read, written straight from the state: a tree of thousands of records
/// would cost more to build and free than the text itself.

#include "base/json_text.hpp"
#include "engine/ui_state.hpp"

#include <string>
#include <string_view>

namespace keldora::engine {

/// What `json::write` gives of `Json(state)`.
[[nodiscard]] std::string state_text(const UiState& state);

/// Writes one entry of the list, as the pages hold it (`engine::each_page_member`).
void write_entry(base::JsonText& text, const TrialView& entry);

/// Writes one member of the state (`each_state_member`) as `state_text` writes it.
void write_member(base::JsonText& text, std::string_view name, const Entries& entries);
void write_member(base::JsonText& text, std::string_view name, const SharedList<PaidSummary>& paid);
template <class T>
void write_member(base::JsonText& text, std::string_view name, const T& value)
{
    text.member(name, value);
}

} // namespace keldora::engine
