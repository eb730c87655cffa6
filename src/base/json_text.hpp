#pragma once

/// JSON text written member by member straight into one string, for values too long to build as a tree first.
/// What it writes of a value is what `json::write` writes of the same value.

#include "base/json.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <concepts>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace keldora::base {

class JsonText {
public:
    /// Room for about as much text, so that a long text is not moved each time it outgrows its room.
    void reserve(std::size_t bytes) { text_.reserve(bytes); }

    void open_object() { open('{'); }
    void close_object() { close('}'); }
    void open_array() { open('['); }
    void close_array() { close(']'); }

    /// The key of the value that comes next.
    void key(std::string_view name)
    {
        separate();
        string(name);
        text_ += ':';
        fresh_ = true;
    }

    void value(std::string_view text)
    {
        separate();
        string(text);
    }
    void value(const std::string& text) { value(std::string_view{text}); }
    void value(const char* text) { value(std::string_view{text}); }

    template <class T>
        requires std::integral<T>
    void value(T number)
    {
        separate();
        if constexpr (std::same_as<T, bool>)
            text_ += number ? "true" : "false";
        else
            fmt::format_to(std::back_inserter(text_), "{}", number);
    }

    template <class T>
    void value(const std::optional<T>& maybe)
    {
        if (maybe)
            value(*maybe);
        else
            raw("null");
    }

    template <NamedEnum E>
    void value(E word)
    {
        value(name_of(word));
    }

    template <json::detail::IsoText T>
    void value(T moment)
    {
        value(iso::format(moment));
    }

    /// Anything else, through its tree, which a short value costs little.
    template <class T>
        requires(!std::integral<T> && !NamedEnum<T> && !json::detail::IsoText<T>)
    void value(const T& other)
    {
        raw(json::write(Json(other)));
    }

    template <class T>
    void member(std::string_view name, const T& item)
    {
        key(name);
        value(item);
    }

    /// A value written already.
    void raw(std::string_view written)
    {
        separate();
        text_ += written;
    }

    [[nodiscard]] std::string take() && { return std::move(text_); }

private:
    void open(char bracket)
    {
        separate();
        text_ += bracket;
        fresh_ = true;
    }
    void close(char bracket)
    {
        text_ += bracket;
        fresh_ = false;
    }
    void separate()
    {
        if (!std::exchange(fresh_, false))
            text_ += ',';
    }

    /// Text that needs no escape is copied as it is; the rest, rare in what people name, goes through the tree,
    /// which escapes it and mends bytes that are not UTF-8.
    void string(std::string_view text)
    {
        const bool plain = std::ranges::all_of(
            text, [](char byte) { return byte >= 0x20 && byte < 0x7f && byte != '"' && byte != '\\'; });
        if (!plain) {
            text_ += json::write(Json(text));
            return;
        }
        text_ += '"';
        text_ += text;
        text_ += '"';
    }

    std::string text_;
    bool fresh_ = true; ///< Nothing written yet in the object or array open now, or a key waits for its value.
};

} // namespace keldora::base
