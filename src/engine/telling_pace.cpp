#include "engine/telling_pace.hpp"

#include <algorithm>

namespace keldora::engine {

using namespace std::chrono_literals;

bool TellingPace::due(UtcMoment now, bool changed)
{
    untold_ = untold_ || changed;
    // A clock set back would otherwise hold the news until the scan ends.
    return untold_ && (now >= next_ || now < last_);
}

void TellingPace::told(UtcMoment began, UtcMoment ended)
{
    untold_ = false;
    last_ = began;
    next_ = began + std::max<Duration>(500ms, (ended - began) * 10);
}

} // namespace keldora::engine
