#pragma once

#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>

namespace keldora::app {

class App;

/// The main page's first view as it last stood at rest, kept in the data folder so that the next start shows
/// it before the page's script has built a single view. The page writes it and alone judges, against the state
/// that it is handed, whether it still shows the truth: the program keeps the text as it came and hands it back
/// as a string, from which no script runs. The demo, which leaves the data folder alone, keeps its own in the
/// cache: its state never changes from one start to the next, so that one frame serves every later demo.
///
/// Beside the frame lies a picture of the page, taken as the frame was kept: the page paints the picture in a
/// fraction of the time that laying out and painting the frame takes, and falls back on the frame without it.
class KeptFrame {
public:
    /// Photographs the main page and calls what it is given with a JPEG file of it, on any thread, or never.
    using Photographer = std::function<void(std::function<void(std::string_view jpeg)>)>;

    explicit KeptFrame(App& app);

    /// A script that hands the kept frame and its picture to the main page and, with `shower` (the pages' own
    /// script for it), shows it as the document loads, before the page's script has loaded; empty without a frame.
    [[nodiscard]] std::string script(std::string_view shower) const;
    /// What the page wrote the kept frame for, which tells whether it shows a state; empty without a frame.
    [[nodiscard]] std::string key() const;
    /// Likewise for `frame`, a frame as the page keeps one that was drawn for this start.
    [[nodiscard]] static std::string script_showing(std::string_view frame, std::string_view shower);

    /// The main window sets it while it exists; without one, a frame is kept without its picture.
    void photograph_with(Photographer photographer);

    void remove();

private:
    [[nodiscard]] std::filesystem::path path() const;
    [[nodiscard]] std::filesystem::path picture_path() const;
    void keep(std::string_view frame);

    App& app_;
    Photographer photographer_; ///< Used on the main thread alone.

    std::mutex mutex_;  ///< Guards the files, and what follows.
    unsigned kept_ = 0; ///< Frames kept or removed: a picture taken of an earlier one is dropped.
};

} // namespace keldora::app
