#include "base/parallel.hpp"

#include <algorithm>
#include <atomic>
#include <future>
#include <thread>
#include <vector>

namespace keldora {
namespace {

/// Fewer calls than this are not worth a thread.
constexpr std::size_t smallest_share = 16;
/// This is background work: more threads would take over a large computer, for little gain.
constexpr std::size_t most_threads = 8;

} // namespace

void for_each_in_parallel(std::size_t count, const std::function<void(std::size_t)>& work)
{
    std::atomic<std::size_t> next = 0;
    const auto take_turns = [&] {
        for (auto index = next++; index < count; index = next++)
            work(index);
    };

    const auto threads =
        std::min({count / smallest_share, most_threads, std::size_t{std::thread::hardware_concurrency()}});
    std::vector<std::future<void>> helpers;
    while (helpers.size() + 1 < threads)
        helpers.push_back(std::async(std::launch::async, take_turns));
    take_turns();
    for (auto& helper : helpers)
        helper.get();
}

} // namespace keldora
