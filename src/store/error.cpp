/*
 * Turns a store error into the one sentence shown to the user, chosen by its kind.
 */
#include "store/error.hpp"

#include <fmt/format.h>

namespace keldora::store {

StoreError::operator std::string() const
{
    switch (kind) {
    // Leaves the switch for the general sentence at the end, which a value outside the enum would
    // reach too. Of the other kinds, those with a fixed text drop `detail`.
    case Kind::database: break;
    case Kind::unreadable: return "Keldora's database holds something it can't read: " + detail;
    case Kind::too_new: return "This data was made by a newer version of Keldora. Please update the app.";
    case Kind::gone: return "That trial doesn't exist any more.";
    case Kind::conflict: return "That change doesn't fit the trial's current state.";
    case Kind::full: return "The disk is full, so Keldora can't save what changed. Free some space and try again.";
    case Kind::read_only:
        return fmt::format("Keldora may not write in its folder {}. Allow it, then try again.", detail);
    case Kind::damaged: return "Keldora's database is damaged: " + detail;
    }
    return "Keldora's database had a problem: " + detail;
}

} // namespace keldora::store
