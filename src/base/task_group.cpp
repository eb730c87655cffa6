#include "base/task_group.hpp"

#include "base/log.hpp"

#include <fmt/format.h>
#include <pthread.h>

#include <exception>
#include <system_error>

namespace keldora::base {
namespace {

constexpr std::size_t longest_thread_name = 15;

void run(const std::string& name, std::function<void(std::stop_token)> work, std::stop_token stop)
{
    pthread_setname_np(pthread_self(), name.substr(0, longest_thread_name).c_str());
    try {
        work(std::move(stop));
    } catch (const std::exception& bug) {
        log_line(name, bug.what());
    }
}

} // namespace

TaskGroup::~TaskGroup()
{
    request_stop();
    join();
}

bool TaskGroup::start(std::string name, std::function<void(std::stop_token)> work)
{
    const std::scoped_lock lock{mutex_};
    if (stop_.stop_requested())
        return false;
    tasks_.remove_if([](const Task& task) { return task.done.load(); });

    Task& task = tasks_.emplace_back();
    try {
        task.thread = std::jthread{[&task, name, work = std::move(work), stop = stop_.get_token()]() mutable {
            run(name, std::move(work), stop);
            task.done = true;
        }};
    } catch (const std::system_error& refused) {
        // Out of memory or of threads, which passes: the caller hears of it, and the program goes on.
        tasks_.pop_back();
        log_line(name, fmt::format("no thread could be started: {}", refused.what()));
        return false;
    }
    return true;
}

std::size_t TaskGroup::running()
{
    const std::scoped_lock lock{mutex_};
    tasks_.remove_if([](const Task& task) { return task.done.load(); });
    return tasks_.size();
}

void TaskGroup::request_stop()
{
    stop_.request_stop();
}

void TaskGroup::join()
{
    for (;;) {
        // Joined as this list goes, outside the lock, since a task may be starting another.
        std::list<Task> running;
        const std::scoped_lock lock{mutex_};
        if (tasks_.empty())
            return;
        running.swap(tasks_);
    }
}

} // namespace keldora::base
