#pragma once

/// JSON for the whole of Keldora: a strict reader, a writer that never fails, and typed access that
/// answers with errors instead of throwing.
///
/// A record is written by a `to_json(Json&, const Record&)` beside it and read by its static
/// `deserialize(const Json&)`. Optional values, named enumerations, days and moments need neither.

#include "base/iso_time.hpp"
#include "base/json_fwd.hpp"
#include "base/names.hpp"
#include "base/result.hpp"

#include <nlohmann/json.hpp>

#include <concepts>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

extern template class nlohmann::basic_json<nlohmann::ordered_map>;

namespace keldora::json {

/// Refuses repeated keys, nesting beyond 128 levels, bad UTF-8 and anything after the value.
[[nodiscard]] Result<Json> parse(std::string_view text);
/// For a document that Keldora wrote and reads back, which an older or newer version may have added keys to: a key
/// given twice is kept twice. A reader that doesn't know the key skips it whatever it holds, and one that knows it
/// refuses that field alone. The rest is refused as by `parse`.
[[nodiscard]] Result<Json> parse_stored(std::string_view text);

/// Without white space. Bytes that are not UTF-8 become U+FFFD; a whole double is written as 1.0.
[[nodiscard]] std::string write(const Json& value);
/// Indented by two spaces.
[[nodiscard]] std::string write_pretty(const Json& value);
/// The same value with the keys of every object in byte order.
[[nodiscard]] Json sorted(Json value);

/// The member, or null when there is none or `value` is no object; so calls can be nested.
[[nodiscard]] const Json& member(const Json& value, std::string_view key);

/// "invalid type: <what value is>, expected <expected>"
[[nodiscard]] tl::unexpected<std::string> invalid_type(const Json& value, std::string_view expected);
/// Fails unless `value` is an object; `record` names it in the error.
[[nodiscard]] Result<> expect_object(const Json& value, std::string_view record);
/// Fails when the object holds `key` more than once, which only a document read by `parse_stored` can.
[[nodiscard]] Result<> expect_once(const Json& object, std::string_view key);

namespace detail {

template <class T, template <class...> class Template>
constexpr bool is_a = false;
template <template <class...> class Template, class... Arguments>
constexpr bool is_a<Template<Arguments...>, Template> = true;

template <class T>
concept IsoText =
    std::same_as<T, Day> || std::same_as<T, TimeOfDay> || std::same_as<T, LocalMoment> || std::same_as<T, UtcMoment>;

[[nodiscard]] Result<> check_integer(const Json& value, std::int64_t lowest, std::uint64_t highest);
[[nodiscard]] Result<std::string> variant_name(const Json& value);

} // namespace detail

/// The value as a `T`, if it is exactly that: 1.0 is no integer, and "1" no number.
template <class T>
[[nodiscard]] Result<T> as(const Json& value)
{
    if constexpr (std::same_as<T, Json>) {
        return Result<Json>(tl::in_place, value);
    } else if constexpr (std::same_as<T, bool>) {
        return value.is_boolean() ? Result<T>{value.get<T>()} : invalid_type(value, "a boolean");
    } else if constexpr (std::integral<T>) {
        TRY(detail::check_integer(value, std::numeric_limits<T>::min(), std::numeric_limits<T>::max()));
        return value.get<T>();
    } else if constexpr (std::same_as<T, double>) {
        return value.is_number() ? Result<T>{value.get<T>()} : invalid_type(value, "f64");
    } else if constexpr (std::same_as<T, std::string>) {
        return value.is_string() ? Result<T>{value.get<T>()} : invalid_type(value, "a string");
    } else if constexpr (NamedEnum<T>) {
        return from_name<T>(TRY(detail::variant_name(value)));
    } else if constexpr (std::same_as<T, Day>) {
        return iso::parse_day(TRY(as<std::string>(value)));
    } else if constexpr (std::same_as<T, TimeOfDay>) {
        return iso::parse_time(TRY(as<std::string>(value)));
    } else if constexpr (std::same_as<T, LocalMoment>) {
        return iso::parse_local(TRY(as<std::string>(value)));
    } else if constexpr (std::same_as<T, UtcMoment>) {
        return iso::parse_utc(TRY(as<std::string>(value)));
    } else if constexpr (detail::is_a<T, std::optional>) {
        if (value.is_null())
            return T{};
        return T(TRY(as<typename T::value_type>(value)));
    } else if constexpr (detail::is_a<T, std::vector>) {
        if (!value.is_array())
            return invalid_type(value, "a sequence");
        T elements;
        for (const Json& element : value)
            elements.push_back(TRY(as<typename T::value_type>(element)));
        return elements;
    } else {
        return T::deserialize(value);
    }
}

/// A member as a `T`. Only a `std::optional` may be missing.
template <class T>
[[nodiscard]] Result<T> field(const Json& object, std::string_view key)
{
    if (!detail::is_a<T, std::optional> && !object.contains(key))
        return fail("missing field `{}`", key);
    TRY(expect_once(object, key));
    return as<T>(member(object, key));
}

/// Reads a member that must be there, unless `target` is a `std::optional`.
template <class T>
[[nodiscard]] Result<> read(const Json& object, std::string_view key, T& target)
{
    target = TRY(field<T>(object, key));
    return {};
}

/// Reads a member that may be missing; `target` then keeps its default.
template <class T>
[[nodiscard]] Result<> read_if_present(const Json& object, std::string_view key, T& target)
{
    return object.contains(key) ? read(object, key, target) : Result<>{};
}

template <class T>
[[nodiscard]] Result<T> parse_as(std::string_view text)
{
    return as<T>(TRY(parse(text)));
}

template <class T>
[[nodiscard]] Result<T> parse_stored_as(std::string_view text)
{
    return as<T>(TRY(parse_stored(text)));
}

} // namespace keldora::json

template <class T>
struct nlohmann::adl_serializer<std::optional<T>> {
    static void to_json(keldora::Json& json, const std::optional<T>& value)
    {
        json = value ? keldora::Json(*value) : keldora::Json();
    }
};

template <keldora::NamedEnum E>
struct nlohmann::adl_serializer<E> {
    static void to_json(keldora::Json& json, E value) { json = keldora::name_of(value); }
};

template <keldora::json::detail::IsoText T>
struct nlohmann::adl_serializer<T> {
    static void to_json(keldora::Json& json, T value) { json = keldora::iso::format(value); }
};
