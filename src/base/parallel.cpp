#include "base/parallel.hpp"

#include "base/thread_pool.hpp"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>

namespace keldora::base {
namespace {

/// Fewer calls than this are not worth a thread.
constexpr std::size_t smallest_share = 16;
/// This is background work: more threads for one call would take over a large computer, for little gain. Threads
/// that run at once slow each other down, through the locks that GLib's objects share and the memory that the
/// processors share, so each one beyond four costs a scan more processor time than it saves it on the wall.
constexpr std::size_t most_threads = 4;
/// A scan decodes mail and runs the rules at once, each with its share of threads.
constexpr std::size_t most_workers = 2 * most_threads;

/// The worker threads of the whole process, started once. A scan hands them thousands of small shares, and starting
/// a thread for each cost more than some shares themselves. They hold nothing of anyone's between two pieces.
ThreadPool& workers()
{
    static ThreadPool pool{std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, most_workers), "work"};
    return pool;
}

/// One call's indices, shared by the threads that take turns at them. Kept alive by each, since a helper may come to
/// it after every index is done and the caller has gone.
struct Share {
    std::size_t count = 0;
    const std::function<void(std::size_t)>* work = nullptr;
    std::atomic<std::size_t> next = 0;
    std::mutex mutex;
    std::condition_variable finished;
    std::size_t done = 0;
    std::exception_ptr failure;
};

void take_turns(Share& share)
{
    for (auto index = share.next++; index < share.count; index = share.next++) {
        std::exception_ptr failure;
        try {
            (*share.work)(index);
        } catch (...) {
            failure = std::current_exception();
        }
        const std::scoped_lock lock{share.mutex};
        if (failure && !share.failure)
            share.failure = failure;
        if (++share.done == share.count)
            share.finished.notify_all();
    }
}

} // namespace

void for_each_in_parallel(std::size_t count, const std::function<void(std::size_t)>& work)
{
    if (count == 0)
        return;
    auto share = std::make_shared<Share>();
    share->count = count;
    share->work = &work;

    // The caller takes turns too, so that the work gets done even while every worker is busy, or waits on this call.
    auto& pool = workers();
    const auto threads = std::min({count / smallest_share, most_threads, pool.size()});
    for (std::size_t helper = 1; helper < threads; ++helper)
        pool.post([share] { take_turns(*share); });
    take_turns(*share);

    std::unique_lock lock{share->mutex};
    share->finished.wait(lock, [&] { return share->done == share->count; });
    if (share->failure)
        std::rethrow_exception(share->failure);
}

void in_background(std::function<void()> piece)
{
    workers().post(std::move(piece));
}

} // namespace keldora::base
