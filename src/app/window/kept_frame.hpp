#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace keldora::app {

class App;

/// The main page's first view as it last stood at rest, kept in the data folder so that the next start shows
/// it before the page's script has built a single view. The page writes it and alone judges, against the state
/// that it is handed, whether it still shows the truth: the program keeps the text as it came and hands it back
/// as a string, from which no script runs. The demo, which leaves the data folder alone, keeps its own in the
/// cache: its state never changes from one start to the next, so that one frame serves every later demo.
class KeptFrame {
public:
    explicit KeptFrame(App& app);

    /// A script that hands the kept frame to the main page and, with `shower` (the pages' own script for it), shows
    /// it as the document loads, before the page's script has loaded; empty without a frame.
    [[nodiscard]] std::string script(std::string_view shower) const;

    void remove() const;

private:
    [[nodiscard]] std::filesystem::path path() const;
    void keep(std::string_view frame) const;

    App& app_;
};

} // namespace keldora::app
