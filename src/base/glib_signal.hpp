#pragma once

#include "base/glib.hpp"

#include <functional>

namespace keldora::glib {

/// Keeps a handler connected to a GObject's signal, and that object alive, for as long as it lives.
class Connection {
public:
    /// `handler` takes all of the signal's parameters, the instance first, in their exact C types; a
    /// truth value that it gives back must be a `gboolean`.
    template <class Handler>
    Connection(void* instance, const char* signal, Handler handler)
        : instance_{G_OBJECT(g_object_ref(instance))}, id_{connect(signal, std::function{std::move(handler)})}
    {}
    Connection(Connection&&) = default;
    Connection& operator=(Connection&&) = delete;

    ~Connection()
    {
        // Destroying a widget disconnects everything by itself.
        if (instance_ && g_signal_handler_is_connected(instance_.get(), id_))
            g_signal_handler_disconnect(instance_.get(), id_);
    }

private:
    template <class Outcome, class... Parameters>
    gulong connect(const char* signal, std::function<Outcome(Parameters...)> handler)
    {
        using Handler = decltype(handler);
        const auto call = +[](Parameters... values, void* data) { return (*static_cast<Handler*>(data))(values...); };
        const auto release = +[](void* data, GClosure*) { delete static_cast<Handler*>(data); };
        return g_signal_connect_data(instance_.get(), signal, G_CALLBACK(call), new Handler{std::move(handler)},
                                     release, GConnectFlags{});
    }

    Object<GObject> instance_;
    gulong id_;
};

} // namespace keldora::glib
