/*
 * Runs jobs from any thread on the main loop, one for each call of a single source that lasts
 * while there is work.
 */
#include "desktop/main_thread.hpp"

#include "base/log.hpp"

namespace keldora::desktop {

MainThread::~MainThread()
{
    if (source_ != 0)
        g_source_remove(source_);
}

void MainThread::post(std::function<void()> job)
{
    const std::scoped_lock lock{mutex_};
    jobs_.push_back(std::move(job));
    if (source_ == 0)
        source_ = g_idle_add_full(
            G_PRIORITY_DEFAULT, [](void* self) -> gboolean { return static_cast<MainThread*>(self)->run_next(); }, this,
            nullptr);
}

bool MainThread::run_next()
{
    std::unique_lock lock{mutex_};
    if (jobs_.empty()) {
        // Cleared under the lock, so that the next `post` adds a new source.
        source_ = 0;
        return false;
    }
    const auto job = std::move(jobs_.front());
    jobs_.pop_front();
    // A job may itself call `post`, which takes this lock.
    lock.unlock();

    try {
        job();
    } catch (const std::exception& bug) {
        base::log_line("main thread", bug.what());
    }
    return true;
}

} // namespace keldora::desktop
