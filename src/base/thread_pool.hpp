#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace keldora::base {

/// A fixed number of threads that run short pieces of computation in turn, so that work which comes in many small
/// parts doesn't start and stop a thread for each. A piece never waits for another piece that is queued behind it.
class ThreadPool {
public:
    /// `threads` at least 1; `name` names them.
    ThreadPool(std::size_t threads, const std::string& name);
    ThreadPool(const ThreadPool&) = delete;
    ThreadPool& operator=(const ThreadPool&) = delete;
    /// Runs what is queued still, then joins.
    ~ThreadPool();

    /// Queues `piece` for the next free thread; from any thread.
    void post(std::function<void()> piece);

    /// `post` with an answer to wait for.
    template <class Work>
    [[nodiscard]] auto answering(Work work) -> std::future<decltype(work())>
    {
        auto task = std::make_shared<std::packaged_task<decltype(work())()>>(std::move(work));
        auto answer = task->get_future();
        post([task] { (*task)(); });
        return answer;
    }

    [[nodiscard]] std::size_t size() const { return threads_.size(); }

private:
    void serve(const std::stop_token& stop);

    std::mutex mutex_;
    std::condition_variable_any queued_;
    std::deque<std::function<void()>> pieces_;
    std::string name_;
    std::vector<std::jthread> threads_; ///< Last, so that they go before what they use.
};

} // namespace keldora::base
