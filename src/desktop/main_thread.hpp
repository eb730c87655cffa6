#pragma once

#include <functional>
#include <memory>

namespace keldora {

/// The one queue of work for the main thread. Jobs run in the order in which they were posted, and
/// never inside `post` itself.
class MainThread {
public:
    MainThread();
    MainThread(const MainThread&) = delete;
    MainThread& operator=(const MainThread&) = delete;
    /// Jobs that are still waiting are dropped.
    ~MainThread();

    /// From any thread.
    void post(std::function<void()> job);

private:
    struct Queue;

    std::shared_ptr<Queue> queue_;
};

} // namespace keldora
