#include "app/tray/tray_face.hpp"

#include <algorithm>

namespace keldora::app::tray {
namespace {

std::string tooltip(std::int64_t days_left)
{
    if (days_left >= 2)
        return fmt::format("Keldora: the next charge is in {} days", days_left);
    return days_left == 0 ? "Keldora: the next charge is today" : "Keldora: the next charge is tomorrow";
}

} // namespace

TrayFace face(const engine::UiState& state)
{
    TrayFace face{.tooltip = "Keldora: no trials running", .visible = state.settings.menu_bar_icon};
    // The list puts the open records first, by their days left and then by id, so the first running trial with a
    // day still to come is the next to end, and the thousands after it need not be looked at after each change.
    const auto next = std::ranges::find_if(state.trials, [](const TrialView& row) {
        return row.trial->status == Status::active && row.trial->kind == TrialKind::trial && row.days_left >= 0;
    });
    if (next == state.trials.end())
        return face;

    const auto days_left = next->days_left.value_or(0);
    face.urgent = next->urgency == Urgency::urgent;
    face.tooltip = tooltip(days_left);
    if (state.settings.menu_bar_days)
        face.title = days_left == 0 ? "today" : fmt::format("{}d", days_left);
    return face;
}

} // namespace keldora::app::tray
