#pragma once

#include <glib.h>

#include <deque>
#include <functional>
#include <mutex>

namespace keldora::desktop {

/// The one queue of work for the main thread. Jobs run in the order in which they were posted, and
/// never inside `post` itself.
class MainThread {
public:
    MainThread() = default;
    MainThread(const MainThread&) = delete;
    MainThread& operator=(const MainThread&) = delete;
    /// Jobs that are still waiting are dropped.
    ~MainThread();

    /// From any thread.
    void post(std::function<void()> job);

private:
    /// False when there was none.
    bool run_next();

    std::mutex mutex_;
    std::deque<std::function<void()>> jobs_;
    guint source_ = 0; ///< What calls `run_next`, while there are jobs.
};

} // namespace keldora::desktop
