/*
 * Runs posted pieces on a fixed set of threads, which take them from one queue in posting order.
 * The mutex guards the queue alone: a piece runs outside it, so it may post another.
 */
#include "base/thread_pool.hpp"

#include "base/log.hpp"

#include <pthread.h>

#include <exception>

namespace keldora::base {
namespace {

// Linux refuses a thread name of more than 15 bytes and its terminator.
constexpr std::size_t longest_thread_name = 15;

} // namespace

ThreadPool::ThreadPool(std::size_t threads, const std::string& name) : name_{name.substr(0, longest_thread_name)}
{
    threads_.reserve(threads);
    // At least one thread, or posted pieces would wait forever.
    for (std::size_t count = 0; count < std::max<std::size_t>(threads, 1); ++count)
        threads_.emplace_back([this](const std::stop_token& stop) { serve(stop); });
}

ThreadPool::~ThreadPool()
{
    // All are asked before any is waited for, so they work off the remaining queue together.
    for (auto& thread : threads_)
        thread.request_stop();
    threads_.clear();
}

void ThreadPool::post(std::function<void()> piece)
{
    {
        const std::scoped_lock lock{mutex_};
        pieces_.push_back(std::move(piece));
    }
    queued_.notify_one();
}

void ThreadPool::serve(const std::stop_token& stop)
{
    pthread_setname_np(pthread_self(), name_.c_str());
    for (;;) {
        std::function<void()> piece;
        {
            std::unique_lock lock{mutex_};
            queued_.wait(lock, stop, [&] { return !pieces_.empty(); });
            // Someone may wait for what is queued, so the queue is emptied before the thread ends.
            if (pieces_.empty())
                return;
            piece = std::move(pieces_.front());
            pieces_.pop_front();
        }
        try {
            piece();
        } catch (const std::exception& bug) {
            log_line(name_, bug.what());
        }
    }
}

} // namespace keldora::base
