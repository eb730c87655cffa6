#pragma once

/// Owners for what GLib and GIO hand out.

#include "base/handle.hpp"

#include <gio/gio.h>

#include <functional>
#include <stop_token>
#include <string>

namespace keldora::glib {

template <class T>
using Object = Handle<T, g_object_unref>;
using String = Handle<char, g_free>;
using Bytes = Handle<GBytes, g_bytes_unref>;
using Variant = Handle<GVariant, g_variant_unref>;

/// Takes the place of a `GError**` argument: `g_file_delete(file, nullptr, error.out())`.
class Error {
public:
    Error() = default;
    Error(const Error&) = delete;
    Error& operator=(const Error&) = delete;
    ~Error() { g_clear_error(&error_); }

    [[nodiscard]] GError** out()
    {
        g_clear_error(&error_);
        return &error_;
    }

    explicit operator bool() const { return error_ != nullptr; }
    [[nodiscard]] const GError* get() const { return error_; }
    [[nodiscard]] bool is(GQuark domain, int code) const { return g_error_matches(error_, domain, code); }
    [[nodiscard]] std::string message() const { return error_ ? error_->message : ""; }

private:
    GError* error_ = nullptr;
};

/// A `GCancellable` that is cancelled when a task is asked to stop.
class Cancellable {
public:
    explicit Cancellable(const std::stop_token& stop) : on_stop_{stop, [this] { g_cancellable_cancel(get()); }} {}

    [[nodiscard]] GCancellable* get() const { return cancellable_.get(); }

private:
    Object<GCancellable> cancellable_{g_cancellable_new()};
    std::stop_callback<std::function<void()>> on_stop_;
};

} // namespace keldora::glib
