/*
 * Checks that parallel loops call each index once, pass on exceptions, may be nested, and share a
 * small set of threads. Each loop returns after its work has ended, which is why the tests can
 * read their counters straight after the call and let the work refer to local variables.
 */
#include "base/parallel.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <set>
#include <stdexcept>
#include <vector>

namespace keldora {
namespace {

TEST(ForEachInParallel, CallsEachIndexOnceForAnyCount)
{
    // The counts lie around the sixteen workers, where sharing out the indexes could go wrong.
    // With 0 there is nothing to call.
    for (const std::size_t count : {0, 1, 15, 16, 17, 1000}) {
        std::vector<std::atomic<int>> calls(count);
        base::for_each_in_parallel(count, [&](std::size_t index) { ++calls[index]; });
        for (std::size_t index = 0; index < count; ++index)
            EXPECT_EQ(calls[index], 1) << index << " of " << count;
    }
}

TEST(ForEachInParallel, ThrowsWhatAWorkThrewOnceAllHaveEnded)
{
    std::atomic<std::size_t> calls = 0;
    EXPECT_THROW(base::for_each_in_parallel(200,
                                            [&](std::size_t index) {
                                                ++calls;
                                                // Indexes 7, 57, 107 and 157 throw. One exception
                                                // reaches the caller, and the count of 200 shows
                                                // that the other indexes were still run.
                                                if (index % 50 == 7)
                                                    throw std::runtime_error{"bug"};
                                            }),
                 std::runtime_error);
    EXPECT_EQ(calls, 200);
}

TEST(ForEachInParallel, RunsWithinItselfAndWithinBackgroundWorkWhileEveryWorkerIsBusy)
{
    // More pieces than any computer has workers, each of which shares out work of its own and waits for it.
    std::vector<std::future<std::size_t>> pieces(40);
    for (auto& piece : pieces)
        piece = base::in_background([] {
            std::atomic<std::size_t> sum = 0;
            base::for_each_in_parallel(64, [&](std::size_t outer) {
                // The terms are the numbers 0 to 2047, each once: outer 63 and inner 31 give 63 *
                // 32 + 31 = 2047. An index lost or repeated would therefore change the sum.
                base::for_each_in_parallel(32, [&](std::size_t inner) { sum += outer * 32 + inner; });
            });
            return sum.load();
        });
    for (auto& piece : pieces)
        EXPECT_EQ(piece.get(), 2048 * 2047 / 2);
}

TEST(ForEachInParallel, UsesTheSameFewThreadsForEveryCall)
{
    std::mutex mutex;
    std::set<pid_t> threads;
    for (int call = 0; call < 300; ++call)
        base::for_each_in_parallel(64, [&](std::size_t) {
            // A std::set can't take inserts from several threads at once.
            const std::scoped_lock lock{mutex};
            threads.insert(::gettid());
        });
    // At most sixteen workers, and this thread.
    EXPECT_LE(threads.size(), 17U);
}

} // namespace
} // namespace keldora
