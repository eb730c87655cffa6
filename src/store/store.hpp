#pragma once

/// Keldora's database. Nothing here locks: the engine's lock covers every call.

#include "core/trial.hpp"
#include "store/database.hpp"

#include <any>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace keldora {

namespace store {

/// Documents of the settings table as they were last read or appended to, each beside its text. One is taken
/// from here only while the stored text is still that text, so whatever changed the row, and a transaction
/// that was rolled back, can only cost a parse.
class ParsedDocuments {
public:
    /// The value parsed from `text`, if it is that of `key` here and a `T`.
    template <class T>
    [[nodiscard]] const T* find(std::string_view key, std::string_view text) const
    {
        const auto found = entries_.find(key);
        return found != entries_.end() && found->second.text == text ? std::any_cast<T>(&found->second.value) : nullptr;
    }

    /// `value` must be what `text` reads as.
    template <class T>
    void keep(std::string_view key, std::string text, T value)
    {
        entries_.insert_or_assign(std::string{key}, Entry{std::move(text), std::move(value)});
    }

private:
    struct Entry {
        std::string text;
        std::any value;
    };

    std::map<std::string, Entry, std::less<>> entries_;
};

} // namespace store

/// A connection whose schema is the current one.
class Store : public sql::Database {
public:
    explicit Store(Database database) : Database{std::move(database)} { watch("trials"); }

    store::ParsedDocuments parsed;

    /// The records as they were last listed, and the mark of the file then. A state, the reminders and the
    /// widget each list them after a change: the first reads only the rows that were written since, and the
    /// others none.
    struct ListedTrials {
        sql::ChangeMark mark;
        std::vector<Trial> trials;
        /// Another for each time the records were read whole, or `written` began anew.
        std::uint64_t generation = 0;
        /// The ids of the rows read again since then, in that order and as often as each was. What keeps
        /// something made of the records notes how many it has seen, and makes again only for those after.
        std::vector<TrialId> written;
    };
    std::optional<ListedTrials> listed_trials;
    std::uint64_t listings = 0; ///< The last generation given out.
};

namespace store {

inline constexpr auto in_memory = ":memory:";

/// Opens the file, or `in_memory`, and brings its schema up to date.
[[nodiscard]] StoreResult<Store> open(const std::filesystem::path& file);

/// The next id that a "trial" or a "source" has never had.
[[nodiscard]] StoreResult<std::int64_t> next_id(Store& store, std::string_view kind);

/// Deletes every row but those that keep ids from being given out twice.
[[nodiscard]] StoreResult<> delete_all(Store& store);

/// Rebuilds the file and empties its log, so that nothing deleted can be read from either.
[[nodiscard]] StoreResult<> erase_traces(Store& store);

/// Writes all that the store holds into a new database, `file`, which must not be there yet, and makes it
/// last.
[[nodiscard]] StoreResult<> write_copy(Store& store, const std::filesystem::path& file);

} // namespace store
} // namespace keldora
