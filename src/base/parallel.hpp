#pragma once

#include <cstddef>
#include <functional>
#include <future>
#include <memory>

namespace keldora::base {

/// Calls `work` once for each index below `count`, on this thread and, when there is enough to
/// share, on a few of the process's worker threads. Returns when all calls have; an exception of theirs is thrown
/// here. It may be called from within `work`, and from what `in_background` runs.
void for_each_in_parallel(std::size_t count, const std::function<void(std::size_t)>& work);

/// Hands one piece of work to the process's worker threads. The piece must not wait for other work handed to them,
/// except through `for_each_in_parallel`.
void in_background(std::function<void()> piece);

/// `in_background` with an answer to wait for.
template <class Work>
[[nodiscard]] auto in_background(Work work) -> std::future<decltype(work())>
{
    auto task = std::make_shared<std::packaged_task<decltype(work())()>>(std::move(work));
    auto answer = task->get_future();
    in_background(std::function<void()>{[task] { (*task)(); }});
    return answer;
}

} // namespace keldora::base
