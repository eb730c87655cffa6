/*
 * Looks for a new version and installs it, both in background tasks. A look downloads the feed,
 * picks the release out of it and hands the result to the engine. An installation fetches the feed
 * afresh, downloads the archive into memory, checks its signature and the signed comment, and lets
 * `update::replace` swap the folders; then the page gets its reply and the shell is told to quit.
 * Each step that fails ends the chain, with the reason in the log and a plain sentence for the
 * user.
 */
#include "app/update/updater.hpp"

#include "app/app.hpp"
#include "app/update/installation.hpp"
#include "app/update/minisign.hpp"
#include "base/log.hpp"
#include "base/process.hpp"
#include "base/version.hpp"

#include <algorithm>

namespace keldora::app {
namespace {

constexpr std::chrono::hours between_looks{24};

// What a single download may take: the time for its request and the size of its body.
struct Limits {
    Duration time;
    std::size_t bytes;
};

constexpr const char* no_feed = "This build doesn't look for new versions.";
constexpr Limits feed_limits{std::chrono::seconds{30}, std::size_t{1} << 20};
// 256 << 20 is 256 MiB. The archive is held in memory as a whole, for the signature has to be
// checked before anything is unpacked.
constexpr Limits archive_limits{std::chrono::minutes{15}, std::size_t{256} << 20};

Result<std::string> download(const http::Client& client, const std::string& url, Limits limits,
                             const std::stop_token& stop)
{
    // Whoever stands between could hand over any feed, and with it an old release that has a known fault.
    if (!update::may_fetch(url))
        return fail("{} isn't an https address", url);
    // `may_fetch` has judged just the first address; the redirects are held to https by the
    // client.
    const http::Request request{
        .url = url, .time_limit = limits.time, .body_limit = limits.bytes, .redirects = http::Redirects::https_only};
    auto response = TRY(client.send(request, stop));
    if (!response.is_success())
        return fail("status {}", response.status);
    return std::move(response.body);
}

/// The user reads `sentence`; the reason goes to the log.
template <class T>
Result<T> or_say(const char* sentence, Result<T> outcome)
{
    if (outcome)
        return outcome;
    base::log_line("update", outcome.error());
    return fail(sentence);
}

} // namespace

Updater::Updater(App& app) : app_{app}
{
    // Runs on every round; `look_daily` itself decides whether a look is due.
    app.on.round.add([this](const std::stop_token&) { look_daily(); });
    app.commands.add_task("update_look", {}, [this](std::stop_token stop) { return look(stop); });
    app.commands.add_handler("update_install", [this](const Json&, const Commands::Reply& reply) {
        // A task that can't be started won't answer, so the page is answered here instead.
        if (!app_.tasks.start("update", [this, reply](const std::stop_token& stop) { install_and_quit(reply, stop); }))
            reply(fail("Keldora is quitting."));
    });
}

// An empty value means that nothing newer is offered, which is a success. A build without a feed
// fails.
Result<std::optional<update::Release>> Updater::check(const std::stop_token& stop) const
{
    if (!feed_)
        return fail(no_feed);

    const auto read = [](const std::string& document) { return update::newer_release(document, base::version()); };
    return or_say("Keldora couldn't look for a new version. Check your connection and try again.",
                  download(client_, feed_->address, feed_limits, stop).and_then(read));
}

Result<bool> Updater::look(const std::stop_token& stop)
{
    const auto release = TRY(check(stop));
    // Without a newer release, one announced earlier is withdrawn. After a failed check this line
    // isn't reached, and the announcement stays as it was.
    app_.engine.set_update(release ? std::optional{release->info} : std::nullopt);
    return release.has_value();
}

void Updater::look_daily()
{
    // The claim must stand last, since it records the time: placed earlier, it would use up the
    // day's look even with updates switched off.
    if (app_.flags.demo || !feed_ || !app_.engine.settings().updates || !claim_daily_look())
        return;

    app_.tasks.start("update", [this](const std::stop_token& stop) {
        if (!look(stop).has_value()) {
            // The next round tries again.
            const std::scoped_lock lock{mutex_};
            last_look_.reset();
        }
    });
}

bool Updater::claim_daily_look()
{
    const auto now = app_.clock.utc_now();
    const std::scoped_lock lock{mutex_};
    // After a look at 09:00, a round at 08:59 the next day isn't due and one at 09:00 is. The time
    // is held in memory alone, so the first claim after a start succeeds.
    const bool is_due = !last_look_ || now - *last_look_ >= between_looks;
    // Set before the look has ended, under the same lock as the test, so that a round during a
    // slow download doesn't start a second one.
    if (is_due)
        last_look_ = now;
    return is_due;
}

void Updater::install_and_quit(const Commands::Reply& reply, const std::stop_token& stop)
{
    const auto installed = install(stop);
    // The page gets its answer while it is still there.
    reply(installed.map([] { return Json(); }));
    if (installed) {
        // Set before quitting, so that whoever asks `wants_restart` once the application stops
        // finds the answer there.
        wants_restart_ = true;
        app_.shell.quit();
    }
}

Result<> Updater::install(const std::stop_token& stop)
{
    const auto folder = app_.program.parent_path();
    if (!update::can_replace(folder))
        return fail("Keldora can't update itself where it is installed. Update it the way you installed it.");
    // `exchange` returns the old value, so of two calls at the same time just one goes on. It
    // comes after the folder's check, whose failure would otherwise leave the flag set.
    if (installing_.exchange(true))
        return fail("The new version is already on its way.");

    auto installed = install_newest(folder, stop);
    // After a success the flag stays set: the new version is already in place, and a second
    // installation is refused.
    if (!installed)
        installing_ = false;
    return installed;
}

Result<> Updater::install_newest(const std::filesystem::path& folder, const std::stop_token& stop)
{
    if (!feed_)
        return fail(no_feed);
    const update::Feed& feed = *feed_;
    const auto release = TRY(check(stop));
    if (!release) {
        app_.engine.set_update(std::nullopt);
        return fail("You already have the newest version.");
    }

    const auto archive =
        TRY(or_say("The download stopped. Try again.", download(client_, release->url, archive_limits, stop)));
    // Both checks come before `replace`, so nothing of the archive reaches the disk until the
    // signature fits and its comment names this release.
    TRY(or_say("That download wasn't signed by Keldora, so it was thrown away.",
               minisign::verify(archive, release->signature, feed.key).and_then([&](const std::string& comment) {
                   return update::vouches_for(comment, *release);
               })));
    return or_say("The new version couldn't be put in place. Nothing has changed.", update::replace(folder, archive));
}

void update::restart(const std::filesystem::path& program, std::span<const std::string> arguments)
{
    process::Command command{program};
    // Appends the arguments after the program, leaving out each "--hidden".
    std::ranges::remove_copy(arguments, std::back_inserter(command), "--hidden");
    if (const auto started = process::start_detached(command); !started)
        base::log_line("update", started.error().message);
}

} // namespace keldora::app
