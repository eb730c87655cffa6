#pragma once

/// A desktop that only writes down what it is asked to do.

#include "app/platform/notification_server.hpp"
#include "app/platform/opener.hpp"
#include "app/platform/shell.hpp"
#include "base/json.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <optional>
#include <vector>

namespace keldora::test {

/// A list that any thread may add to.
template <class Entry>
class Record {
public:
    void add(Entry entry)
    {
        const std::scoped_lock lock{mutex_};
        entries_.push_back(std::move(entry));
    }

    [[nodiscard]] std::size_t size() const
    {
        const std::scoped_lock lock{mutex_};
        return entries_.size();
    }

    /// What has been added since the last taking.
    std::vector<Entry> take()
    {
        const std::scoped_lock lock{mutex_};
        return std::exchange(entries_, {});
    }

private:
    mutable std::mutex mutex_;
    std::vector<Entry> entries_;
};

class FakeShell final : public app::Shell {
public:
    /// Runs the job at once, on the caller's thread.
    void post(std::function<void()> job) override { job(); }

    void emit(std::string_view event, const Json& payload) override
    {
        if (event != "changed") {
            actions.add(fmt::format("{} {}", event, json::write(payload)));
            return;
        }
        // A page takes a change only on top of the version that it names. What it then makes of the change is
        // the page's own, and its tests read the same cases as the sender's.
        const std::scoped_lock lock{versions_};
        if (!payload.contains("state") && payload.value("since", -1) != version_)
            ADD_FAILURE() << "A change that follows none: " << json::write(payload);
        version_ = payload["version"];
    }

    void emit_to(app::Page page, std::string_view event, const Json& payload) override
    {
        constexpr std::string_view pages[] = {"main", "popover", "island"};
        actions.add(fmt::format("{}: {} {}", pages[static_cast<int>(page)], event, json::write(payload)));
    }

    void ask_where_to_save(app::SaveRequest request, PathChosen chosen) override
    {
        chosen(save_in ? std::optional{*save_in / request.name} : std::nullopt);
    }

    void show_main() override { actions.add("show"); }
    void hide_main() override { actions.add("hide"); }
    void set_appearance(Appearance appearance) override { actions.add(fmt::format("theme {}", name_of(appearance))); }
    void set_in_taskbar(bool shown) override { actions.add(shown ? "into taskbar" : "out of taskbar"); }
    void quit() override { actions.add("quit"); }

    std::optional<std::filesystem::path> save_in; ///< Without it, the user cancels the dialog.
    Record<std::string> actions;                  ///< All but `changed`, such as `show` and `main: navigate "list"`.

private:
    std::mutex versions_;
    std::int64_t version_ = 0; ///< Of the last change sent.
};

class FakeOpener final : public app::Opener {
public:
    bool open(const std::string& target, std::stop_token) override
    {
        opened.add(target);
        return works;
    }

    std::atomic<bool> works = true;
    Record<std::string> opened;
};

class FakeNotificationServer final : public app::NotificationServer {
public:
    void listen(Listener given) override { listener = std::move(given); }

    bool available(const std::stop_token&) override
    {
        ++times_asked;
        return running;
    }

    Result<> show(const app::Notification& notification, const std::stop_token&) override
    {
        if (!running) {
            ++refusals;
            return fail("Nobody is there.");
        }
        {
            const std::scoped_lock lock{mutex_};
            showing_.push_back(notification);
            shown.add(fmt::format("{} | {}{}", notification.title, notification.body,
                                  notification.has_buttons() ? " []" : ""));
        }
        if (on_shown)
            on_shown();
        return {};
    }

    std::vector<app::Notification> showing() override
    {
        const std::scoped_lock lock{mutex_};
        return showing_;
    }

    void withdraw(std::string_view id) override
    {
        const std::scoped_lock lock{mutex_};
        std::erase_if(showing_, [id](const app::Notification& notification) { return notification.id == id; });
    }

    Listener listener;
    /// Runs once the server has taken a notification, before Keldora hears of it. Set it before starting.
    std::function<void()> on_shown;
    std::atomic<bool> running = true;
    std::atomic<int> times_asked = 0;
    std::atomic<int> refusals = 0;
    Record<std::string> shown; ///< "title | body", and " []" when it has buttons.

private:
    std::mutex mutex_;
    std::vector<app::Notification> showing_;
};

} // namespace keldora::test
