#include "app/background/mail_watch.hpp"

#include "base/glib_signal.hpp"
#include "base/log.hpp"
#include "base/signal.hpp"
#include "base/task_group.hpp"
#include "connectors/apple_mail/mail_store.hpp"
#include "connectors/mail_paths.hpp"
#include "core/source.hpp"
#include "engine/scanner.hpp"

namespace keldora::app {
namespace {

constexpr std::chrono::seconds quiet_period{4};
constexpr std::chrono::seconds longest_burst{60};

std::optional<SourceId> source_to_watch(engine::Engine& engine)
{
    if (engine.is_demo())
        return std::nullopt;
    for (const Source& source : engine.sources().value_or(std::vector<Source>{}))
        if (source.kind == SourceKind::apple_mail)
            return source.id;
    return std::nullopt;
}

/// Null when Apple Mail has no store, or its folder cannot be watched.
glib::Object<GFileMonitor> monitor_index_folder()
{
    const auto store = apple_mail::newest_store(connectors::mail_root()).value_or(std::nullopt);
    if (!store)
        return nullptr;

    const glib::Object<GFile> folder{g_file_new_for_path((*store / "MailData").c_str())};
    glib::Error error;
    glib::Object<GFileMonitor> monitor{
        g_file_monitor_directory(folder.get(), G_FILE_MONITOR_NONE, nullptr, error.out())};
    if (!monitor)
        base::log_line("New mail can't be watched for", error.message());
    return monitor;
}

/// A mere reader can touch a file's times or close it after opening it for writing, and a scan that
/// counted as a change would call for the next one.
bool changes_content(GFileMonitorEvent event)
{
    return event != G_FILE_MONITOR_EVENT_ATTRIBUTE_CHANGED && event != G_FILE_MONITOR_EVENT_CHANGES_DONE_HINT;
}

/// Waits until a burst of changes has begun and ended. False when stopped.
bool await_burst(base::Signal& changed, const Clock& clock, const std::stop_token& stop)
{
    if (!changed.wait(stop))
        return false;
    const auto first = clock.utc_now();
    // Counted in both directions, so that a clock set back cannot draw the burst out.
    while (std::chrono::abs(clock.utc_now() - first) < longest_burst && changed.wait_for(clock, quiet_period, stop)) {
    }
    return !stop.stop_requested();
}

} // namespace

class MailWatch::Watcher {
public:
    Watcher(GFileMonitor* monitor, SourceId source, engine::Scanner& scanner, const Clock& clock)
        : source_{source},
          on_change_{monitor, "changed", [changed = changed_](GFileMonitor*, GFile*, GFile*, GFileMonitorEvent event) {
                         if (changes_content(event))
                             changed->notify();
                     }}
    {
        thread_.start("mail-watch", [this, &scanner, &clock](const std::stop_token& stop) {
            while (await_burst(*changed_, clock, stop))
                scanner.start_scans(source_);
        });
    }

    [[nodiscard]] SourceId source() const { return source_; }

private:
    const SourceId source_;
    /// Shared with the handler, which the main loop may be running while another thread ends the watch.
    const std::shared_ptr<base::Signal> changed_ = std::make_shared<base::Signal>();
    glib::Connection on_change_;
    base::TaskGroup thread_;
};

MailWatch::MailWatch(engine::Engine& engine, engine::Scanner& scanner) : engine_{engine}, scanner_{scanner} {}

MailWatch::~MailWatch() = default;

void MailWatch::follow_sources()
{
    const std::scoped_lock lock{mutex_};
    const auto source = source_to_watch(engine_);
    if (watcher_ && watcher_->source() == source)
        return;

    watcher_.reset();
    if (!source)
        return;
    if (const auto monitor = monitor_index_folder())
        watcher_ = std::make_unique<Watcher>(monitor.get(), *source, scanner_, engine_.clock());
}

void MailWatch::stop()
{
    const std::scoped_lock lock{mutex_};
    watcher_.reset();
}

} // namespace keldora::app
