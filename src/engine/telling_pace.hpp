#pragma once

#include "base/calendar.hpp"

namespace keldora::engine {

/// How often a scan tells the pages what it has found. A state grows with the records, and built after
/// every page of a mailbox read from its start it came to cost more than the reading itself; so the
/// pages are told at most twice a second, and for no more than a tenth of the time. A slow page is
/// told of at once, and the end of a scan always tells.
class TellingPace {
public:
    /// Notes a page that has or hasn't changed the records, and answers whether to tell of it now.
    [[nodiscard]] bool due(UtcMoment now, bool changed);

    /// Notes a telling that began at `began` and ended at `ended`.
    void told(UtcMoment began, UtcMoment ended);

private:
    bool untold_ = false;
    UtcMoment last_{};
    UtcMoment next_{};
};

} // namespace keldora::engine
