#pragma once

namespace keldora {

/// How far a scan looks: for trials in the recent past, or for subscriptions too, and further back. It is
/// the setting for subscriptions, as a source's scan or a second reading of a record sees it.
enum class Reach { trials, subscriptions };

} // namespace keldora
