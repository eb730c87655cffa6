#pragma once

/// Telling the user, once, what scans have found and what is newly on offer.

#include "core/trial.hpp"
#include "engine/offer.hpp"

#include <span>
#include <stop_token>

namespace keldora::app {

class App;
class Island;

/// The notification about found records, of which there is at least one.
[[nodiscard]] engine::offers::Announcement found_announcement(std::span<const Trial> found, Day today);

/// On the island when that is on, else in a notification. The engine says when the moment is right.
void tell_found(App& app, Island& island, const std::stop_token& stop);
void tell_new_offers(App& app, Island& island, const std::stop_token& stop);

} // namespace keldora::app
