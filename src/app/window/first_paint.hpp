#pragma once

#include <atomic>

namespace keldora::app {

class App;

/// Hears from the main page how far it has loaded, and holds back what can wait until it has painted.
class FirstPaint {
public:
    explicit FirstPaint(App& app);

private:
    void ready(bool painted);
    void start_fallback();
    void announce();

    App& app_;
    std::atomic<bool> announced_ = false;
};

} // namespace keldora::app
