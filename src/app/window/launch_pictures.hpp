#pragma once

#include "app/window/kept_frame.hpp"
#include "engine/ui_state.hpp"

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <tuple>

namespace keldora::app {

class App;

/// The one picture of the timeline that is kept for the next start, where it stands in for the page
/// until that has painted. It goes as soon as it no longer shows the truth. The demo shares the real
/// application's folder, and so neither reads, writes nor deletes a picture.
class LaunchPictures {
public:
    /// What a picture is good for, besides today and this version.
    struct Look {
        int width = 0; ///< In physical pixels.
        int height = 0;
        bool dark = false;
    };

    explicit LaunchPictures(App& app);

    /// The bytes of a JPEG file.
    [[nodiscard]] std::optional<std::string> find(Look look) const;

    /// Call it before taking a picture, and what it gives with the JPEG, away from the main thread.
    /// A picture that has become untrue in between is dropped.
    [[nodiscard]] std::function<void(std::string_view jpeg)> begin_keeping(Look look);

    void remove_all();

    /// The first view as the page itself last drew it, which the page shows in the picture's place as soon as
    /// its document has come.
    KeptFrame frame;

private:
    /// All of the state that the timeline shows, its entries by their version, which is cheaper to keep and
    /// compare than thousands of entries.
    using Fingerprint = std::tuple<std::uint64_t, Stats, std::size_t, Settings, engine::Permission>;

    [[nodiscard]] std::string file_name(Look look) const;
    void follow(const engine::UiState& state);
    void remove_files() const;

    App& app_;
    std::optional<Fingerprint> shown_; ///< States come one at a time.

    std::mutex mutex_; ///< Guards the files, and what follows.
    unsigned removals_ = 0;
};

} // namespace keldora::app
