#pragma once

#include "base/handle.hpp"

#include <condition_variable>
#include <mutex>
#include <stop_token>

namespace keldora::base {

/// A lock that may be held for minutes, so that waiting for it has to end when a task is stopped.
class StoppableMutex {
    static void release(StoppableMutex* held)
    {
        const std::scoped_lock guard{held->mutex_};
        held->held_ = false;
        held->released_.notify_all();
    }

public:
    using Lock = Handle<StoppableMutex, release>;

    /// Empty when the task was stopped while another held it.
    [[nodiscard]] Lock lock(const std::stop_token& stop)
    {
        std::unique_lock guard{mutex_};
        if (!released_.wait(guard, stop, [this] { return !held_; }))
            return nullptr;
        held_ = true;
        return Lock{this};
    }

private:
    std::mutex mutex_;
    std::condition_variable_any released_;
    bool held_ = false;
};

} // namespace keldora::base
