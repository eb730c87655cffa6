#pragma once

/// What sources share about their places: reading a cursor back into the record that it was written
/// from, and taking the next ids off the list of those that wait.

#include "base/json.hpp"
#include "connectors/mail_source.hpp"

#include <initializer_list>

namespace keldora::connectors {

/// A record may also be stored as the list of its values, in the order of `keys`. Gives it as an object.
[[nodiscard]] inline Result<Json> as_object(const Json& record, std::initializer_list<const char*> keys)
{
    if (record.is_object())
        return Result<Json>(tl::in_place, record);
    if (!record.is_array() || record.size() > keys.size())
        return json::invalid_type(record, "a record");
    auto object = Json::object();
    for (std::size_t i = 0; i < record.size(); ++i)
        object[keys.begin()[i]] = record[i];
    return object;
}

/// None also when the cursor cannot be read, so that the source starts over.
template <class Place>
[[nodiscard]] std::optional<Place> read_place(const Cursor& cursor)
{
    auto place = json::parse_as<Place>(cursor.value_or(""));
    return place ? std::optional{std::move(*place)} : std::nullopt;
}

/// Removes the first `count` of the ids that wait to be fetched, and gives them.
template <class Id>
[[nodiscard]] std::vector<Id> take_first(std::vector<Id>& waiting, std::size_t count)
{
    const auto end = waiting.begin() + std::min(count, waiting.size());
    std::vector<Id> taken{waiting.begin(), end};
    waiting.erase(waiting.begin(), end);
    return taken;
}

} // namespace keldora::connectors
