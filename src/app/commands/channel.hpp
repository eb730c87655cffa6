#pragma once

/// What passes between a page and the program. The page posts `{id, command, args}` as text. The
/// program sends scripts, which hand the page `{id, result}`, `{id, error}` or `{event, payload}`.

#include "base/json_fwd.hpp"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace keldora::engine {
struct UiState;
} // namespace keldora::engine

namespace keldora::app {

class Commands;

namespace channel {

/// Runs a script in the page that called. Any thread may use it, also when that page has gone.
using Send = std::function<void(std::string script)>;

/// Carries out the call that a page has posted, and sends it the answer when there is one.
void receive(const Commands& commands, std::string_view message, Send send);

[[nodiscard]] std::string event_script(std::string_view event, const Json& payload);

/// Runs before the main page's own scripts, so that it can paint without asking for anything. `version` is the
/// state's among those sent to the pages, on top of which the next change applies.
[[nodiscard]] std::string first_state_script(const engine::UiState& state, std::int64_t version);

} // namespace channel
} // namespace keldora::app
