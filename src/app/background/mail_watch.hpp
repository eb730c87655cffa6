#pragma once

#include <memory>
#include <mutex>

namespace keldora::engine {
class Engine;
class Scanner;
} // namespace keldora::engine

namespace keldora::app {

/// Has Apple Mail's source scanned within seconds of new mail, not at the next round. Changes are
/// noticed by the main loop; each burst of them leads to one scan.
class MailWatch {
public:
    MailWatch(engine::Engine& engine, engine::Scanner& scanner);
    ~MailWatch();

    /// Starts or ends the watch to suit the sources. For whoever has added or removed one.
    void follow_sources();
    void stop();

private:
    class Watcher;

    engine::Engine& engine_;
    engine::Scanner& scanner_;
    std::mutex mutex_;
    std::unique_ptr<Watcher> watcher_;
};

} // namespace keldora::app
