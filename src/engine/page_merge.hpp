#pragma once

#include "base/clock.hpp"
#include "engine/found_mail.hpp"
#include "store/store.hpp"

#include <set>
#include <span>
#include <string_view>

namespace keldora::merge {

/// What a page has done, also when it failed partway.
struct Effects {
    bool changed = false;
    std::set<TrialId> found; ///< The records that have begun to run, which the user is told of.
};

/// Merges a page's mails in order, each whole or not at all, and records their payments. Merging a
/// page a second time makes nothing twice.
[[nodiscard]] StoreResult<> page(Store& store, std::span<const FoundMail> mails, std::string_view source, Now now,
                                 Effects& effects);

} // namespace keldora::merge
