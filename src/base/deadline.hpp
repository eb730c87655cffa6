#pragma once

#include "base/clock.hpp"

#include <functional>
#include <stop_token>
#include <thread>

namespace keldora::base {

/// A time limit for blocking work: a stop token that fires when `limit` has passed, or when `outer` does.
class Deadline {
public:
    Deadline(const Clock& clock, Duration limit, const std::stop_token& outer)
        : on_outer_stop_{outer, [this] { source_.request_stop(); }},
          timer_{[this, &clock, limit](const std::stop_token& done) {
              if (clock.sleep_for(limit, done))
                  source_.request_stop();
          }}
    {}

    [[nodiscard]] std::stop_token token() const { return source_.get_token(); }
    [[nodiscard]] bool is_over() const { return source_.stop_requested(); }

private:
    std::stop_source source_;
    std::stop_callback<std::function<void()>> on_outer_stop_;
    std::jthread timer_;
};

} // namespace keldora::base
