#pragma once

/// The values under a key, read and written as records.

#include "base/json.hpp"
#include "store/values.hpp"

namespace keldora::store {

/// A default `T` until one has been saved. A key that another version of Keldora added is skipped, also when it
/// is there twice.
template <class T>
[[nodiscard]] StoreResult<T> load_document(Store& store, std::string_view key)
{
    const auto text = TRY(get_value(store, key));
    if (!text)
        return T{};
    return json::parse_stored_as<T>(*text).map_error(
        [](std::string why) { return StoreError{StoreError::Kind::unreadable, std::move(why)}; });
}

[[nodiscard]] inline StoreResult<> save_document(Store& store, std::string_view key, const Json& document)
{
    return put_value(store, key, json::write(document));
}

} // namespace keldora::store
