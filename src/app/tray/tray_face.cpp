#include "app/tray/tray_face.hpp"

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
    const TrialView* next = view::next_to_end(state.trials, 0);
    if (!next)
        return face;

    const auto days_left = next->days_left.value_or(0);
    face.urgent = next->urgency == Urgency::urgent;
    face.tooltip = tooltip(days_left);
    if (state.settings.menu_bar_days)
        face.title = days_left == 0 ? "today" : fmt::format("{}d", days_left);
    return face;
}

} // namespace keldora::app::tray
