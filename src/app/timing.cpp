/*
 * Prints a start-up stage with the whole milliseconds since the object was made, rounded down, and
 * looks up the environment variable at each call.
 */
#include "app/timing.hpp"

#include "base/environment.hpp"

#include <fmt/core.h>

#include <cstdio>

namespace keldora::app {

void Timing::operator()(std::string_view stage) const
{
    if (!base::environment("KELDORA_TIMING"))
        return;
    const auto elapsed = std::chrono::floor<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start_);
    std::fputs(fmt::format("{} after {} ms\n", stage, elapsed.count()).c_str(), stderr);
}

} // namespace keldora::app
