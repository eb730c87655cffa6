/*
 * Carries out the engine's operations by running functions of the layers below on the one store,
 * under the one lock. Plain reads go through with_store, and most edits through change, which runs
 * them as a transaction and tells the pages once the lock is free. Letting go of the lock also
 * tells them when the saving trouble differs from what they last heard, so even a read can set off
 * that call.
 */
#include "engine/engine.hpp"

#include "engine/categories.hpp"
#include "engine/kept_offers.hpp"
#include "engine/lifecycle.hpp"
#include "engine/open_sheet.hpp"
#include "engine/snooze.hpp"
#include "store/events.hpp"
#include "store/sources.hpp"
#include "store/trials.hpp"
#include "store/values.hpp"

namespace keldora::engine {

Engine::Engine(store::Store store, Setup setup)
    : setup_{std::move(setup)},
      store_{std::move(store)},
      given_aside_{setup_.spare_folder},
      unsaved_given_{given_aside_.load()}
{
    // Runs without the lock, as no other thread can have the engine yet. A failed check counts as
    // no news.
    settings_news_ = store::put_settings_in_range(store_).value_or(std::nullopt);
    note_given_aside();
    // The first state tells of what is wrong from the start.
    told_saving_ = saving_trouble();
}

void Engine::StoreLock::unlock()
{
    // Compared while the mutex is still held, since both values are guarded by it. The new value
    // is noted before anyone is told, so a callback that asks for ui_state finds no difference and
    // doesn't set off another call.
    auto trouble = engine_.saving_trouble();
    const bool moved = std::exchange(engine_.told_saving_, trouble) != trouble;
    mutex_.unlock();
    // Only after the unlock: ui_state takes the same mutex, which can't be locked twice by one
    // thread.
    if (moved)
        engine_.setup_.changed();
}

std::optional<std::string> Engine::saving_trouble() const
{
    // The first that applies wins: a folder that can't be made again hides a refused write, and
    // either hides mere news.
    if (folder_trouble_)
        return folder_trouble_;
    if (const auto& refusal = store_.refusal())
        return std::string{*refusal};
    return folder_news_ ? folder_news_ : settings_news_;
}

Result<> Engine::change_if(const std::function<store::StoreResult<bool>()>& work)
{
    // An error returns from here, and false falls through, both without telling the pages.
    if (TRY(locked([&] { return store_.transaction(work); })))
        setup_.changed();
    return {};
}

Result<UiState> Engine::ui_state()
{
    // Held to the end, so that what is stored and what is only in memory are of the same moment.
    const std::scoped_lock lock{mutex_};
    auto state = TRY(engine::stored_state(store_, views_, clock().now()));
    state.demo = setup_.demo;
    state.updates_possible = setup_.updates_possible;
    state.update = update_;
    state.notifications = permission_;
    state.reminders_failed = reminders_failed_;
    state.saving_trouble = saving_trouble();
    state.scanning = !scans_.empty();
    // Changes only this answer; the stored row keeps its own state.
    for (SourceView& source : state.sources)
        if (scans_.contains(source.id))
            source.state = SourceState::reading;
    return state;
}

Result<Listing> Engine::trials()
{
    return with_store([&] { return engine::listing(store_); });
}

Result<std::vector<Trial>> Engine::all_trials()
{
    return with_store([&] { return store::list_trials(store_); });
}

Result<Archive> Engine::archive()
{
    // One hold of the lock covers all four reads, so no edit falls between them; if one fails,
    // there is no archive.
    return with_store([&]() -> store::StoreResult<Archive> {
        Archive archive{.exported_at = setup_.clock.utc_now()};
        archive.trials = TRY(store::list_trials(store_));
        archive.events = TRY(store::list_events(store_));
        archive.sources = TRY(store::list_sources(store_));
        archive.settings = TRY(store::load_settings(store_));
        return archive;
    });
}

Result<Trial> Engine::trial(TrialId id)
{
    return with_store([&] { return store::get_trial(store_, id); });
}

Settings Engine::settings()
{
    return locked([&] { return store::load_settings(store_); }).value_or(Settings{});
}

Result<Settings> Engine::save_settings(const Settings& settings)
{
    return change([&]() -> Result<Settings> {
        // Old settings that can't be read don't prevent saving; the defaults are given as the ones
        // replaced.
        auto before = store::load_settings(store_).value_or(Settings{});
        TRY(store::save_settings(store_, settings));
        settings_news_.reset();
        return before;
    });
}

Result<TrialId> Engine::save_trial(const Draft& draft)
{
    return change([&] { return engine::save_draft(store_, draft, clock().now()); });
}

Result<> Engine::set_status(TrialId id, Status status)
{
    return change([&] { return engine::set_status(store_, id, status, clock().now()); });
}

Result<std::uint64_t> Engine::settle(std::span<const engine::Answer> answers)
{
    return change([&]() -> Result<std::uint64_t> {
        // Replaces what the settling before it left, so only the latest can be undone: after
        // numbers 1 and 2, unsettle(1) fails.
        settled_ = TRY(engine::settle(store_, answers, clock().now()));
        return ++settlings_;
    });
}

Result<> Engine::unsettle(std::uint64_t number)
{
    return change([&]() -> Result<> {
        if (!settled_ || number != settlings_)
            return fail("That can't be undone any more.");
        TRY(engine::take_back(store_, *settled_, clock().today()));
        // Cleared only after take_back has succeeded, so a failed attempt can be repeated, and a
        // second one after success is refused.
        settled_.reset();
        return {};
    });
}

Result<> Engine::resume_reminders(TrialId id)
{
    return change([&] { return engine::resume_reminders(store_, id, clock().utc_now()); });
}

Result<LocalMoment> Engine::snooze(TrialId id)
{
    return change([&] { return engine::snooze(store_, id, clock().now()); });
}

Result<std::string> Engine::open_cancel_page(TrialId id)
{
    return with_store([&] { return engine::open_cancel_page(store_, id, clock().utc_now()); });
}

Result<> Engine::delete_trial(TrialId id)
{
    return change([&] { return engine::delete_trial(store_, id, clock().now()); });
}

Result<> Engine::set_category(TrialId id, const std::optional<std::string>& name)
{
    return change([&] { return engine::set_category(store_, id, name, clock().utc_now()); });
}

Result<> Engine::rename_category(std::string_view from, const std::optional<std::string>& to)
{
    return change([&] { return engine::rename_category(store_, from, to, clock().utc_now()); });
}

Result<> Engine::alert_done(TrialId subscription)
{
    // Not the settling of answers above: it gets no number, and unsettle can't take it back.
    return change([&] { return alerts::settle(store_, subscription, clock().utc_now()); });
}

Result<> Engine::follow_calendar()
{
    return change_if([&] { return engine::follow_calendar(store_, clock().now()); });
}

Result<Offer> Engine::find_offer(OfferId id)
{
    return with_store([&] { return offers::find(store_, id, clock().today()); });
}

Result<TrialId> Engine::offer_started(OfferId id)
{
    return change([&] { return offers::start(store_, id, clock().now()); });
}

Result<> Engine::offer_hide(OfferId id)
{
    return change([&] { return offers::hide(store_, id); });
}

Result<> Engine::replace_offers(const std::vector<Offer>& feed)
{
    return change_if([&] { return offers::replace(store_, feed); });
}

std::vector<Offer> Engine::take_new_offers()
{
    // A failure looks the same as having nothing new.
    return locked([&] { return offers::take_new(store_, clock().local_now()); }).value_or(std::vector<Offer>{});
}

void Engine::set_update(const std::optional<UpdateInfo>& update)
{
    assign(update_, update);
}

std::optional<WindowSize> Engine::window_size()
{
    return locked([&] { return engine::load_window_size(store_); });
}

void Engine::remember_window_size(WindowSize size)
{
    // A size that is lost costs the user one drag.
    if (!setup_.demo)
        std::ignore = locked([&] { return engine::save_window_size(store_, size); });
}

void Engine::rest()
{
    locked([&] { store_.release_memory(); });
}

Result<> Engine::keep_open_sheet(const Json& sheet)
{
    if (setup_.demo)
        return {};
    return with_store([&] { return engine::save_open_sheet(store_, sheet); });
}

Result<Json> Engine::take_open_sheet()
{
    return with_store([&]() -> store::StoreResult<Json> {
        // Read and cleared under one lock, so two callers can't both get the sheet. If clearing
        // fails, the caller gets the error and not the sheet.
        auto sheet = TRY(engine::load_open_sheet(store_));
        if (!sheet.is_null())
            TRY(engine::save_open_sheet(store_, nullptr));
        return sheet;
    });
}

} // namespace keldora::engine
