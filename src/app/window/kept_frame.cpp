#include "app/window/kept_frame.hpp"

#include "app/app.hpp"
#include "base/environment.hpp"
#include "base/files.hpp"
#include "base/json.hpp"
#include "base/text.hpp"

namespace keldora::app {
namespace {

/// Far more than a window of views takes; a larger file is damaged, and would only slow the start down.
constexpr std::size_t largest_frame = 2 * 1024 * 1024;

} // namespace

KeptFrame::KeptFrame(App& app) : app_{app}
{
    app.commands.add("keep_frame", {"frame"}, [this](const std::string& frame) { keep(frame); });
}

std::string KeptFrame::script(std::string_view shower) const
{
    const auto frame = files::read(path(), largest_frame + 1);
    if (!frame || frame->empty() || frame->size() > largest_frame)
        return {};
    // A string, written as JSON writes one, never code: whatever the file holds. Without a "<", nor can it close
    // the script that it is part of.
    return fmt::format("window.__KELDORA_FRAME__ = {};\n{}",
                       text::replace_all(json::write(Json(*frame)), "<", "\\u003c"), shower);
}

void KeptFrame::remove() const
{
    std::error_code ignored;
    if (!app_.flags.demo)
        std::filesystem::remove(path(), ignored);
}

std::filesystem::path KeptFrame::path() const
{
    if (!app_.flags.demo)
        return app_.data_folder / "first-frame.html";
    // It holds the demo's sample data alone, and nothing of the user's.
    const auto cache = base::cache_home();
    return cache.empty() ? cache : cache / "app.keldora" / "demo-frame.html";
}

void KeptFrame::keep(std::string_view frame) const
{
    const auto kept = path();
    if (kept.empty() || frame.size() > largest_frame)
        return;
    // Without a frame the next start merely takes longer to show something.
    if (app_.flags.demo && !files::make_private_folder(kept.parent_path()))
        return;
    std::ignore = files::write_atomically(kept, frame);
}

} // namespace keldora::app
