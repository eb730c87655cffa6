#pragma once

#include <memory>
#include <mutex>

namespace keldora {

class Engine;
class Scanner;

/// Has Apple Mail's source scanned within seconds of new mail, not at the next round. Changes are
/// noticed by the main loop; each burst of them leads to one scan.
class MailWatch {
public:
    MailWatch(Engine& engine, Scanner& scanner);
    ~MailWatch();

    /// Starts or ends the watch to suit the sources. For whoever has added or removed one.
    void follow_sources();
    void stop();

private:
    class Watcher;

    Engine& engine_;
    Scanner& scanner_;
    std::mutex mutex_;
    std::unique_ptr<Watcher> watcher_;
};

} // namespace keldora
