#pragma once

/// The values under a key, read and written as records.

#include "base/json.hpp"
#include "store/values.hpp"

#include <memory>
#include <span>
#include <string>
#include <vector>

namespace keldora::store {

template <class T>
[[nodiscard]] StoreResult<T> parse_document(std::string_view text)
{
    return json::parse_stored_as<T>(text).map_error(
        [](std::string why) { return StoreError{StoreError::Kind::unreadable, std::move(why)}; });
}

/// A default `T` until one has been saved. A key that another version of Keldora added is skipped, also when it
/// is there twice. A text that has not changed since it was last read is not parsed again, nor read again while
/// nothing in the file but other tables has changed: a state after a change of one record would otherwise read and
/// compare every long document anew.
template <class T>
[[nodiscard]] StoreResult<std::shared_ptr<const T>> load_shared_document(Store& store, std::string_view key)
{
    auto& documents = store.cache().documents();
    // Nothing inside a transaction, which may have changed the text and may yet be undone.
    const auto mark = TRY(store.change_mark());
    const auto writes = store.writes_to(values_table);
    if (mark)
        if (auto known = documents.find_unchanged<T>(key, *mark, writes))
            return known;
    auto text = TRY(get_value(store, key));
    if (!text) {
        // Kept too: finding that a key is not there can mean reading all of a long document beside it.
        if (mark) {
            documents.keep(key, std::nullopt, T{});
            documents.stored_at(key, mark, writes);
        }
        return std::make_shared<const T>();
    }
    if (auto known = documents.find<T>(key, *text)) {
        documents.stored_at(key, mark, writes);
        return known;
    }
    auto value = TRY(parse_document<T>(*text));
    documents.keep(key, text, std::move(value));
    documents.stored_at(key, mark, writes);
    return documents.find<T>(key, *text);
}

/// As `load_shared_document`, for a caller that changes what it reads.
template <class T>
[[nodiscard]] StoreResult<T> load_document(Store& store, std::string_view key)
{
    return *TRY(load_shared_document<T>(store, key));
}

[[nodiscard]] inline StoreResult<> save_document(Store& store, std::string_view key, const Json& document)
{
    return put_value(store, key, json::write(document));
}

/// Adds `more` at the end of the list stored under `key`. When that list is as it was last read, only the text of
/// `more` is written and parsed, so that a long list costs no more to grow than a short one.
template <class T>
[[nodiscard]] StoreResult<> append_to_document(Store& store, std::string_view key, std::span<const T> more)
{
    if (more.empty())
        return {};
    const auto text = TRY(get_value(store, key));
    const auto known = text ? store.cache().documents().find<std::vector<T>>(key, *text) : nullptr;
    const auto end = text ? text->find_last_not_of(" \t\r\n") : std::string::npos;
    if (!text || !known || end == std::string::npos || (*text)[end] != ']') {
        auto list = TRY(load_document<std::vector<T>>(store, key));
        list.insert(list.end(), more.begin(), more.end());
        return save_document(store, key, list);
    }

    // Read back, since writing may have changed them (bytes that are not UTF-8, for one).
    auto array = Json::array();
    for (const T& item : more)
        array.push_back(item);
    const auto more_text = json::write(array);
    auto list = *known;
    for (auto& added : TRY(parse_document<std::vector<T>>(more_text)))
        list.push_back(std::move(added));
    auto whole = text->substr(0, end) + (known->empty() ? "" : ",") + more_text.substr(1);
    TRY(put_value(store, key, whole));
    store.cache().documents().keep(key, std::move(whole), std::move(list));
    return {};
}

} // namespace keldora::store
