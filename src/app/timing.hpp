#pragma once

#include <chrono>
#include <string_view>

namespace keldora::app {

/// The log of start-up stages that `KELDORA_TIMING` switches on. It counts from when it was made.
class Timing {
public:
    /// Writes "window after 120 ms" to standard error.
    void operator()(std::string_view stage) const;

private:
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

} // namespace keldora::app
