#pragma once

#include "widget/timeline_player.hpp"

#include <giomm/dbusconnection.h>
#include <glibmm/dispatcher.h>

#include <mutex>

namespace keldora::widget {

/// Keeps an entry current on the main thread: at each midnight, and whenever a reload is signalled.
class Feed {
public:
    Feed(const Clock& clock, std::filesystem::path data_folder);
    Feed(const Feed&) = delete;
    Feed& operator=(const Feed&) = delete;
    ~Feed();

    [[nodiscard]] Entry entry() const;

    Glib::Dispatcher changed;

private:
    void listen_for_reloads();
    void take(const Entry& entry);

    Provider provider_;
    mutable std::mutex mutex_;
    Entry entry_ = provider_.get_snapshot();
    TimelinePlayer player_;
    Glib::RefPtr<Gio::DBus::Connection> bus_;
    guint subscription_ = 0;
};

} // namespace keldora::widget
