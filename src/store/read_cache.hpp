#pragma once

/// What a store keeps of what it has read, so that reading again costs only what has changed since.

#include "core/trial.hpp"
#include "store/database.hpp"
#include "store/error.hpp"

#include <algorithm>
#include <any>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace keldora::store {

/// Documents of the settings table as they were last read or appended to, each beside its text. One is taken
/// from here only while the stored text is still that text, so whatever changed the row, and a transaction
/// that was rolled back, can only cost a parse.
class ParsedDocuments {
public:
    /// The value parsed from `text`, if it is that of `key` here and a `T`. Shared, since the states that read a
    /// long list one after another would otherwise each copy it whole.
    template <class T>
    [[nodiscard]] std::shared_ptr<const T> find(std::string_view key, std::string_view text) const
    {
        const auto found = entries_.find(key);
        if (found == entries_.end() || found->second.text != text)
            return nullptr;
        const auto* value = std::any_cast<std::shared_ptr<const T>>(&found->second.value);
        return value ? *value : nullptr;
    }

    /// The value of `key` here, if its text was found stored at a mark since which nothing in the file has changed, or
    /// nothing of the values' table (`writes`, as `sql::Database::writes_to` counts them): a long list is then
    /// neither read again nor compared with the text that it was parsed from, whatever else was written.
    template <class T>
    [[nodiscard]] std::shared_ptr<const T> find_unchanged(std::string_view key, const sql::ChangeMark& mark,
                                                          std::int64_t writes) const
    {
        const auto found = entries_.find(key);
        if (found == entries_.end())
            return nullptr;
        const auto& stored = found->second.stored_at;
        if (!stored)
            return nullptr;
        const auto& [stored_at, stored_writes] = *stored;
        if (stored_at != mark && !(mark.all_seen_since(stored_at) && writes == stored_writes))
            return nullptr;
        const auto* value = std::any_cast<std::shared_ptr<const T>>(&found->second.value);
        return value ? *value : nullptr;
    }

    /// The text of `key` here was found stored at `mark`, after `writes` to the values' table, or at no mark that can
    /// be told.
    void stored_at(std::string_view key, const std::optional<sql::ChangeMark>& mark, std::int64_t writes)
    {
        if (const auto found = entries_.find(key); found != entries_.end())
            found->second.stored_at = mark ? std::optional{std::pair{*mark, writes}} : std::nullopt;
    }

    /// `value` must be what `text` reads as; without a text, what a key that is not stored reads as.
    template <class T>
    void keep(std::string_view key, std::optional<std::string> text, T value)
    {
        entries_.insert_or_assign(
            std::string{key},
            Entry{std::move(text), std::shared_ptr<const T>{std::make_shared<const T>(std::move(value))}, {}});
    }

private:
    struct Entry {
        std::optional<std::string> text; ///< None for a key that was not stored.
        std::any value;
        std::optional<std::pair<sql::ChangeMark, std::int64_t>> stored_at; ///< With the writes to the table then.
    };

    std::map<std::string, Entry, std::less<>> entries_;
};

/// How far whatever keeps something made of the records has followed them: through `seen` of the ids written in
/// `generation`.
struct ListingPosition {
    std::uint64_t generation = 0;
    std::size_t seen = 0;
};

/// The records as they were last listed, and the mark of the file then. A state, the reminders and the widget
/// each list them after a change: the first reads only the rows that were written since, and the others none.
struct ListedTrials {
    sql::ChangeMark mark;
    std::vector<SharedTrial> trials; ///< In order of id.
    std::uint64_t generation = 0;
    /// The ids of the rows read again since the generation began, in that order and as often as each was.
    std::vector<TrialId> written;

    /// Where a follower stands once it has taken in all of these.
    [[nodiscard]] ListingPosition end() const { return {generation, written.size()}; }

    /// The ids written since a follower stood at `since`; none when it has to make all again.
    [[nodiscard]] std::optional<std::span<const TrialId>> written_since(ListingPosition since) const
    {
        if (since.generation != generation || since.seen > written.size())
            return std::nullopt;
        return std::span{written}.subspan(since.seen);
    }
};

/// The documents and the records that a store has read, and the generations that it has given out.
///
/// Together they promise:
/// - A document is given back only while the stored text is the one that it was parsed from.
/// - The listed records, when there are any, are the rows of `trials` as they were at their mark.
/// - A generation names one history of the listed records: every whole read, and every new start of `written`,
///   takes one that neither this cache nor the one that it carries on from has given out. So whatever was made
///   of the records at the start of a generation, and then of each id written in it up to some position, is made
///   of the records as they are now once it takes in the ids after that position.
class ReadCache {
public:
    /// How the records are read: all of them in order of id, or the row of one id, none when it was deleted.
    struct Reads {
        std::function<StoreResult<std::vector<Trial>>()> whole;
        std::function<StoreResult<std::optional<Trial>>(TrialId)> row;
    };

    [[nodiscard]] ParsedDocuments& documents() { return documents_; }

    /// The records of `database` as they are now, made from the last listing by following the rows written since
    /// when it can be, or read whole; none while the file gives no mark to hold them to. Takes the database's notes
    /// of the rows written, so this is the only way to the records that are kept.
    [[nodiscard]] StoreResult<const ListedTrials*> list(sql::Database& database, const Reads& reads);

    /// For the cache of a store that replaces the one that `before` belonged to: the generations go on from
    /// there, so that what was made of the old store's records is made again.
    void carry_on_from(const ReadCache& before) { generations_ = before.generations_; }

    /// The last generation given out.
    [[nodiscard]] std::uint64_t generations() const { return generations_; }

private:
    /// Brings `listed` up to `mark` by reading again each row of `written`.
    [[nodiscard]] StoreResult<> follow(ListedTrials& listed, const std::set<TrialId>& written, const Reads& reads);

    ParsedDocuments documents_;
    std::optional<ListedTrials> listed_;
    std::uint64_t generations_ = 0;
};

} // namespace keldora::store
