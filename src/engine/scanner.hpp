#pragma once

#include "base/task_group.hpp"
#include "engine/engine.hpp"
#include "engine/judge.hpp"
#include "engine/source_maker.hpp"

#include <optional>
#include <stop_token>

namespace keldora::engine {

/// Reads the mailboxes into the engine, each in a task of its own. Scans that are still running
/// when it goes are stopped, and resume at the next start.
class Scanner {
public:
    Scanner(Engine& engine, Judge& judge, SourceMaker make_source)
        : engine_{engine}, judge_{judge}, make_source_{std::move(make_source)}
    {}

    /// Starts to scan one source, or all, and returns at once. A source that is being read already
    /// is passed over, and so is everything in the demo.
    void start_scans(std::optional<SourceId> only = std::nullopt);

    /// The same scan of one source, on the caller's thread.
    void scan_task(SourceId id, const std::stop_token& stop);

    /// Stops every scan and waits for it; none is started afterwards.
    void stop();

private:
    /// Reads until the source is up to date with the settings. False after a failure.
    [[nodiscard]] bool catch_up(SourceId id, const std::stop_token& stop);
    /// Commits page after page, so that a read that ends early resumes after its last one.
    [[nodiscard]] connectors::SourceResult<> scan_source(const SourceRead& read, const std::stop_token& stop);

    Engine& engine_;
    Judge& judge_;
    SourceMaker make_source_;
    base::TaskGroup tasks_;
};

} // namespace keldora::engine
