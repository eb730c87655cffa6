#pragma once

#include "base/result.hpp"

#include <string>

namespace keldora::store {

/// Why a store operation failed: its kind, and for some kinds SQLite's or the reader's own words.
struct StoreError {
    enum class Kind {
        database,   ///< SQLite failed, or a stored value does not fit its field.
        unreadable, ///< A stored JSON document cannot be read.
        too_new,    ///< The schema is a later version's.
        gone,       ///< No trial has that id.
        conflict,   ///< A change of status that is not allowed.
        full,       ///< The disk has no room for the write.
        read_only,  ///< The system lets Keldora read its folder, not write it; `detail` names the folder.
        damaged,    ///< The file is not a database, or parts of it are broken.
    };

    Kind kind = Kind::database;
    std::string detail;

    /// The sentence for the user, so that `TRY` can pass the error on as text.
    operator std::string() const;
};

template <class T = void>
using StoreResult = Result<T, StoreError>;

} // namespace keldora::store
