#pragma once

#include <atomic>
#include <functional>
#include <list>
#include <mutex>
#include <stop_token>
#include <string>
#include <thread>

namespace keldora::base {

/// Blocking work on threads of its own, all stopped and joined when the group ends.
class TaskGroup {
public:
    TaskGroup() = default;
    TaskGroup(const TaskGroup&) = delete;
    TaskGroup& operator=(const TaskGroup&) = delete;
    ~TaskGroup();

    /// Runs `work`, from any thread. `name` names the thread, and the log line if `work` throws.
    /// Once the group has been stopped, or when no thread can be started, nothing is run and the answer
    /// is false.
    bool start(std::string name, std::function<void(std::stop_token)> work);

    /// How many tasks have not yet ended.
    [[nodiscard]] std::size_t running();

    /// Asks every task to stop, without waiting.
    void request_stop();

    /// Waits for every task, also those that are started meanwhile. Not to be called by a task.
    void join();

private:
    struct Task {
        std::atomic<bool> done = false;
        std::jthread thread;
    };

    std::stop_source stop_;
    std::mutex mutex_;
    std::list<Task> tasks_;
};

} // namespace keldora::base
