/*
 * Passes entries from the player's thread to the main thread: take stores each one under the mutex
 * and emits the dispatcher, and entry hands out a copy.
 */
#include "widget/feed.hpp"

#include "base/log.hpp"

namespace keldora::widget {

Feed::Feed(const Clock& clock, std::filesystem::path data_folder)
    : provider_{clock, std::move(data_folder)}, player_{clock, provider_, [this](const Entry& entry) { take(entry); }}
{
    listen_for_reloads();
    player_.reload();
}

Feed::~Feed()
{
    // The subscription's callback uses `this`, so it has to end before the player is destroyed.
    if (bus_)
        bus_->signal_unsubscribe(subscription_);
}

Entry Feed::entry() const
{
    const std::scoped_lock lock{mutex_};
    return entry_;
}

void Feed::listen_for_reloads()
{
    try {
        bus_ = Gio::DBus::Connection::get_sync(Gio::DBus::BUS_TYPE_SESSION);
    } catch (const Glib::Error& error) {
        base::log_line("widget", error.what().raw());
        return;
    }
    subscription_ = bus_->signal_subscribe([this](const auto&...) { player_.reload(); }, {}, snapshot::bus_interface,
                                           snapshot::reload_signal, snapshot::bus_path);
}

void Feed::take(const Entry& entry)
{
    {
        const std::scoped_lock lock{mutex_};
        entry_ = entry;
    }
    // Emitted with the mutex released, so that a reader needn't wait for it.
    changed.emit();
}

} // namespace keldora::widget
