#pragma once

#include <algorithm>

namespace keldora::detect {

/// A confidence in the making. It is summed in whole hundredths, so that a threshold is met exactly.
class Score {
public:
    void add(int hundredths) { sum_ += hundredths; }
    void add_if(bool applies, int hundredths) { sum_ += applies ? hundredths : 0; }

    [[nodiscard]] bool reaches(int hundredths) const { return sum_ >= hundredths; }
    [[nodiscard]] double confidence() const { return std::clamp(sum_, 0, 100) / 100.0; }

private:
    int sum_ = 0;
};

} // namespace keldora::detect
