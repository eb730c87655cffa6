#pragma once

/// Registers Keldora's bridge with the Claude apps.

#include "base/json_fwd.hpp"
#include "base/result.hpp"

#include <filesystem>
#include <stop_token>

namespace keldora::claude {

/// Which Claude apps there are, and what to copy to connect any assistant by hand.
struct AssistantSetup {
    bool app = false;
    bool code = false;
    std::string command;
    std::string config;
};

void to_json(Json& json, const AssistantSetup& setup);

[[nodiscard]] Result<AssistantSetup> assistant_setup(const std::filesystem::path& program);

/// `to` is "code" for Claude Code. Anything else is the Claude app, which then asks the user itself.
[[nodiscard]] Result<> connect_assistant(std::string_view to, const std::filesystem::path& program,
                                         const std::stop_token& stop);

} // namespace keldora::claude
