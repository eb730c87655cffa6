#pragma once

/// What the widget shows, and from when.

#include "core/snapshot.hpp"

namespace keldora::widget {

/// A trial as it stands on one day.
struct Charge {
    Snapshot::Trial trial;
    std::int64_t days = 0; ///< Until it charges; very many when its end day can't be read.
};

struct Entry {
    Now date;                         ///< The moment from which it is shown.
    std::optional<Snapshot> snapshot; ///< None when the file could not be read.

    /// Those that have not ended before the entry's day, in the snapshot's order.
    [[nodiscard]] std::vector<Charge> trials() const;
};

class Provider {
public:
    Provider(const Clock& clock, std::filesystem::path data_folder)
        : clock_{clock}, data_folder_{std::move(data_folder)}
    {}

    /// Three made-up trials, for showing what the widget is.
    [[nodiscard]] Entry placeholder() const;
    /// The entry for this moment. A preview never shows the user's own trials.
    [[nodiscard]] Entry get_snapshot(bool is_preview = false) const;
    /// This moment and the next seven midnights, all from one reading of the file.
    [[nodiscard]] std::vector<Entry> get_timeline() const;

private:
    const Clock& clock_;
    std::filesystem::path data_folder_;
};

} // namespace keldora::widget
