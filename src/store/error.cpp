#include "store/error.hpp"

namespace keldora {

StoreError::operator std::string() const
{
    switch (kind) {
    case Kind::database: break;
    case Kind::unreadable: return "Keldora's database holds something it can't read: " + detail;
    case Kind::too_new: return "This data was made by a newer version of Keldora. Please update the app.";
    case Kind::gone: return "That trial doesn't exist any more.";
    case Kind::conflict: return "That change doesn't fit the trial's current state.";
    }
    return "Keldora's database had a problem: " + detail;
}

} // namespace keldora
