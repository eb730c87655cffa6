/*
 * Keeps a picture of the timeline in the data folder for the next start. What a picture is good
 * for is written into its file name, so finding one is just a matter of reading the file of that
 * name. Each refreshed state is compared with the one before, and a difference deletes the
 * pictures and also voids those still being taken.
 */
#include "app/window/launch_pictures.hpp"

#include "app/app.hpp"
#include "base/files.hpp"
#include "base/version.hpp"

namespace keldora::app {
namespace {

// `remove_files` deletes everything in the data folder that starts with this, so no other file
// there may.
constexpr std::string_view prefix = "timeline-";

} // namespace

LaunchPictures::LaunchPictures(App& app) : frame{app}, app_{app}
{
    app.on.refreshed.add([this](const engine::UiState& state) { follow(state); });
}

std::optional<std::string> LaunchPictures::find(Look look) const
{
    if (app_.flags.demo)
        return std::nullopt;
    auto jpeg = files::read(app_.data_folder / file_name(look));
    return jpeg ? std::optional{std::move(*jpeg)} : std::nullopt;
}

std::function<void(std::string_view)> LaunchPictures::begin_keeping(Look look)
{
    const std::scoped_lock lock{mutex_};
    // The count is remembered as the picture is begun. If it was 3 and `remove_all` has since made
    // it 4, the picture shows an outdated state and is dropped.
    return [this, path = app_.data_folder / file_name(look), removals = removals_](std::string_view jpeg) {
        const std::scoped_lock writing{mutex_};
        if (app_.flags.demo || removals != removals_)
            return;
        // The old picture may have another name, which the write below wouldn't replace.
        remove_files();
        // Without a picture the next start merely looks slower.
        std::ignore = files::write_atomically(path, jpeg);
    };
}

void LaunchPictures::remove_all()
{
    const std::scoped_lock lock{mutex_};
    ++removals_;
    if (!app_.flags.demo)
        remove_files();
}

std::string LaunchPictures::file_name(Look look) const
{
    // A dark look of 1920 by 1080 in version 1.1.0 ends in "-1920x1080-dark-1.1.0.jpg".
    return fmt::format("{}{}-{}x{}-{}-{}.jpg", prefix, iso::format(app_.clock.today()), look.width, look.height,
                       look.dark ? "dark" : "light", base::version());
}

void LaunchPictures::follow(const engine::UiState& state)
{
    const auto before = std::exchange(shown_, Fingerprint{state.history.version, state.stats, state.sources.size(),
                                                          state.settings, state.notifications});
    // The first state has nothing to be compared with and is just recorded; otherwise every start
    // would delete the picture kept for it.
    if (before && before != shown_)
        remove_all();
}

// The caller must hold `mutex_`, which can't be locked twice by one thread.
void LaunchPictures::remove_files() const
{
    std::error_code ignored;
    if (const auto entries = files::list(app_.data_folder))
        for (const auto& entry : *entries)
            if (entry.path().filename().string().starts_with(prefix))
                std::filesystem::remove(entry.path(), ignored);
}

} // namespace keldora::app
