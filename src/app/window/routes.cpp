/*
 * Checks route texts and delivers them to the main page. show and open_deep_link both end in
 * navigate, which emits the route at once or, until set_ready, holds it in a single slot that the
 * next route overwrites. One mutex guards the flag and the slot together, so a route that arrives
 * during set_ready is either sent by it or emitted directly, not lost.
 */
#include "app/window/routes.hpp"

#include "app/platform/shell.hpp"
#include "base/json.hpp"
#include "base/text.hpp"
#include "core/trial.hpp"

namespace keldora::app {
namespace {

bool is_id(std::string_view text)
{
    // Cuts off one leading plus, so "+42" is parsed as "42"; "+-5" keeps its plus, or it would be
    // parsed as "-5".
    if (text.starts_with('+') && !text.starts_with("+-"))
        text.remove_prefix(1);
    return text::parse_number<TrialId>(text).has_value();
}

} // namespace

bool is_route(std::string_view text)
{
    const auto slash = text.find('/');
    if (slash == std::string_view::npos)
        return text::is_one_of(text, {"add", "list", "timeline", "settings"});
    return text::is_one_of(text.substr(0, slash), {"trial", "asked"}) && is_id(text.substr(slash + 1));
}

std::optional<std::string_view> route_of_link(std::string_view link)
{
    constexpr std::string_view scheme = "keldora:";
    if (!text::equal_ignoring_ascii_case(link.substr(0, scheme.size()), scheme))
        return std::nullopt;
    link.remove_prefix(scheme.size());
    return text::strip(link.substr(0, link.find_first_of("?#")), "/");
}

void Routes::navigate(std::string_view route)
{
    if (!app::is_route(route))
        return;
    const std::scoped_lock lock{mutex_};
    if (ready_)
        shell_.emit_to(Page::main, "navigate", route);
    else
        pending_route_ = route;
}

void Routes::show(std::string_view route)
{
    shell_.show_main();
    navigate(route);
}

void Routes::open_deep_link(std::string_view link)
{
    if (const auto route = app::route_of_link(link))
        show(*route);
}

void Routes::set_ready()
{
    const std::scoped_lock lock{mutex_};
    ready_ = true;
    if (const auto route = std::exchange(pending_route_, std::nullopt))
        shell_.emit_to(Page::main, "navigate", *route);
}

bool Routes::is_ready() const
{
    const std::scoped_lock lock{mutex_};
    return ready_;
}

} // namespace keldora::app
