#pragma once

/// The tools through which an assistant reads and changes trials. They use the same engine
/// operations as the pages, and never show an assistant any mail.

#include "base/json.hpp"
#include "core/trial.hpp"

#include <string_view>
#include <vector>

namespace keldora::engine {
class Engine;
} // namespace keldora::engine

namespace keldora::assistants {

/// Tells the user what an assistant has changed.
struct AssistantNote {
    TrialId id = 0;
    std::string text;
};

void to_json(Json& json, const AssistantNote& note);

inline constexpr auto nameless = "An assistant";

struct ToolOutcome {
    Json result;
    std::optional<AssistantNote> note; ///< Only when something has changed.
};

/// Their definitions, from data/tools.json.
[[nodiscard]] Json tools();

/// The names of the tools that have a body here, in their order; the definitions list the same.
[[nodiscard]] std::vector<std::string_view> tool_bodies();

/// `request` names the "tool", its arguments under "with", and "who" is asking. Any of them may be anything.
[[nodiscard]] Result<ToolOutcome> call_tool(engine::Engine& engine, const Json& request);

} // namespace keldora::assistants
