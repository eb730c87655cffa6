#include "app/window/kept_frame.hpp"

#include "app/app.hpp"
#include "base/environment.hpp"
#include "base/files.hpp"
#include "base/glib.hpp"
#include "base/json.hpp"
#include "base/text.hpp"

namespace keldora::app {
namespace {

/// Far more than a window of views takes; a larger file is damaged, and would only slow the start down.
constexpr std::size_t largest_frame = 2 * 1024 * 1024;
/// A window of many screens' size, at a quality that keeps its text legible.
constexpr std::size_t largest_picture = 8 * 1024 * 1024;

/// A data address, which the pages may show and which runs nothing; none for anything but a JPEG file.
std::string picture_address(const std::string& jpeg)
{
    if (!jpeg.starts_with("\xff\xd8\xff"))
        return {};
    const glib::String encoded{g_base64_encode(reinterpret_cast<const guchar*>(jpeg.data()), jpeg.size())};
    return fmt::format("data:image/jpeg;base64,{}", encoded.get());
}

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
    // Base64 holds no quote, backslash or "<".
    const auto picture = files::read(picture_path(), largest_picture + 1);
    auto script = script_showing(*frame, {});
    if (const auto address = picture ? picture_address(*picture) : ""; !address.empty())
        script += fmt::format("window.__KELDORA_FRAME_PICTURE__ = \"{}\";\n", address);
    return script.append(shower);
}

std::string KeptFrame::key() const
{
    const auto frame = files::read(path(), largest_frame + 1);
    const auto kept = frame && frame->size() <= largest_frame ? json::parse(*frame) : Result<Json>{};
    const auto& key = kept ? json::member(*kept, "key") : Json{};
    return key.is_string() ? key.get<std::string>() : std::string{};
}

std::string KeptFrame::script_showing(std::string_view frame, std::string_view shower)
{
    // A string, written as JSON writes one, never code: whatever the frame holds. Without a "<", nor can it close
    // the script that it is part of.
    return fmt::format("window.__KELDORA_FRAME__ = {};\n{}",
                       text::replace_all(json::write(Json(std::string{frame})), "<", "\\u003c"), shower);
}

void KeptFrame::photograph_with(Photographer photographer)
{
    photographer_ = std::move(photographer);
}

void KeptFrame::remove()
{
    const std::scoped_lock lock{mutex_};
    ++kept_;
    std::error_code ignored;
    if (!app_.flags.demo) {
        std::filesystem::remove(path(), ignored);
        std::filesystem::remove(picture_path(), ignored);
    }
}

std::filesystem::path KeptFrame::path() const
{
    if (!app_.flags.demo)
        return app_.data_folder / "first-frame.html";
    // It holds the demo's sample data alone, and nothing of the user's.
    const auto cache = base::cache_home();
    return cache.empty() ? cache : cache / "app.keldora" / "demo-frame.html";
}

std::filesystem::path KeptFrame::picture_path() const
{
    auto picture = path();
    return picture.empty() ? picture : picture.replace_extension(".jpg");
}

void KeptFrame::keep(std::string_view frame)
{
    const auto kept = path();
    if (kept.empty() || frame.size() > largest_frame)
        return;
    // Without a frame the next start merely takes longer to show something.
    if (app_.flags.demo && !files::make_private_folder(kept.parent_path()))
        return;

    unsigned keeping = 0;
    {
        const std::scoped_lock lock{mutex_};
        // The frame kept again as Keldora quits keeps the picture of it, which a window on its way may not take.
        if (files::read(kept, largest_frame + 1).value_or("") == frame && std::filesystem::exists(picture_path()))
            return;
        keeping = ++kept_;
        std::error_code ignored;
        std::filesystem::remove(picture_path(), ignored);
        if (!files::write_atomically(kept, frame))
            return;
    }
    if (photographer_)
        photographer_([this, keeping](std::string_view jpeg) {
            const std::scoped_lock lock{mutex_};
            if (keeping == kept_ && jpeg.size() <= largest_picture)
                std::ignore = files::write_atomically(picture_path(), jpeg);
        });
}

} // namespace keldora::app
