#pragma once

#include "base/clock.hpp"
#include "engine/found_mail.hpp"
#include "store/store.hpp"

#include <set>
#include <span>
#include <string_view>

namespace keldora::engine::merge {

struct Effects {
    bool changed = false;
    std::set<TrialId> found; ///< The records that have begun to run, which the user is told of.
};

/// Merges a page's mails in order, and records their payments. The caller holds the transaction.
[[nodiscard]] store::StoreResult<Effects> page(store::Store& store, std::span<const FoundMail> mails,
                                               std::string_view source, Now now);

} // namespace keldora::engine::merge
