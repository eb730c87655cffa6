#pragma once

#include "base/clock.hpp"
#include "base/files.hpp"
#include "base/stoppable_mutex.hpp"
#include "connectors/source_error.hpp"
#include "core/reminders.hpp"
#include "engine/archive.hpp"
#include "engine/draft.hpp"
#include "engine/listing.hpp"
#include "engine/settling.hpp"
#include "engine/telling_pace.hpp"
#include "engine/ui_state.hpp"
#include "engine/window_size.hpp"
#include "store/given_aside.hpp"
#include "store/store.hpp"

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <span>
#include <stop_token>
#include <vector>

namespace keldora {
struct Source;
} // namespace keldora

namespace keldora::connectors {
class Secrets;
} // namespace keldora::connectors

namespace keldora::engine {

struct FoundMail;
struct SourceRead;

/// The one owner of Keldora's data. Its operations may be called from any thread; each sees and
/// changes the store in one piece, and none waits for anything outside the process unless it takes a
/// `stop_token`. An error is the sentence for the user.
class Engine {
public:
    struct Setup {
        const Clock& clock;
        connectors::Secrets& secrets;
        /// Called by every operation that has changed what the pages show, on the caller's thread and
        /// with no lock held, so it may ask for `ui_state`.
        std::function<void()> changed = [] {};
        bool demo = false;
        bool updates_possible = false;
        /// Where the reminders given are noted while the database can't take the note; none keeps them for the
        /// run alone.
        std::filesystem::path spare_folder = {};
    };

    /// `store` comes from engine/opening.hpp.
    Engine(store::Store store, Setup setup);

    [[nodiscard]] bool is_demo() const { return setup_.demo; }
    [[nodiscard]] const Clock& clock() const { return setup_.clock; }

    // What there is.

    [[nodiscard]] Result<UiState> ui_state();
    [[nodiscard]] Result<Listing> trials();
    [[nodiscard]] Result<Trial> trial(TrialId id);
    /// The defaults when the stored ones cannot be read.
    [[nodiscard]] Settings settings();
    /// Gives the settings that they replace.
    [[nodiscard]] Result<Settings> save_settings(const Settings& settings);

    // Trials and subscriptions.

    /// Adds a record or edits one, and gives its id.
    [[nodiscard]] Result<TrialId> save_trial(const Draft& draft);
    /// A subscription that is kept stays active, and is only no longer reminded of.
    [[nodiscard]] Result<> set_status(TrialId id, Status status);
    /// The user's answers about the records to check, in one piece. Gives the number that takes them back.
    [[nodiscard]] Result<std::uint64_t> settle(std::span<const engine::Answer> answers);
    /// Takes back the settling of that number, if it is the latest and nothing that it changed has changed since.
    [[nodiscard]] Result<> unsettle(std::uint64_t number);
    /// Undoes the keeping of a subscription: the settings decide about its reminders again.
    [[nodiscard]] Result<> resume_reminders(TrialId id);
    /// Puts off a running record's next reminder and gives the new moment.
    [[nodiscard]] Result<LocalMoment> snooze(TrialId id);
    /// Notes that the user went to cancel, and gives the address to open.
    [[nodiscard]] Result<std::string> open_cancel_page(TrialId id);
    /// Of a record found in mail a stub stays, so that no scan brings it back.
    [[nodiscard]] Result<> delete_trial(TrialId id);
    [[nodiscard]] Result<> set_category(TrialId id, const std::optional<std::string>& name);
    [[nodiscard]] Result<> rename_category(std::string_view from, const std::optional<std::string>& to);
    /// The user accepts what a subscription has charged.
    [[nodiscard]] Result<> alert_done(TrialId subscription);
    /// Converts the trials that have ended, renews subscriptions, and notices a new day.
    [[nodiscard]] Result<> follow_calendar();

    // Reminders and notifications.

    /// Moments that passed within `look_back` of `now` still count as ahead, except in the demo.
    [[nodiscard]] Result<ReminderPlan> plan_reminders(Now now, Duration look_back = {});
    /// Records the notices that the island has shown as given, with the warnings among them.
    [[nodiscard]] Result<> reminders_shown(std::span<const Notice> notices);
    /// Records reminders that have reached the user, so that no plan brings them up again.
    [[nodiscard]] Result<> reminders_given(std::span<const Given> given);
    [[nodiscard]] Result<std::vector<Given>> given_reminders();
    /// Every reminder that came due since its record's reminders were first planned, by the database alone,
    /// and has not reached the user: the notifier's own copy can only add to these, never hide one.
    [[nodiscard]] Result<std::vector<Notice>> owed_reminders(Now now);
    /// Every reminder that came due before `until` has reached the user or is no longer wanted.
    [[nodiscard]] Result<> reminders_settled(Now until);
    // The state loop sends the pages these three changes itself, since it is their only cause. Each
    // gives whether the pages' state has changed.

    /// The notifier has taken a plan's notices: records its marks, and clears `reminders_failed`.
    [[nodiscard]] Result<bool> reminders_scheduled(std::span<const WarnMark> marks);
    /// The notifier has refused a plan's notices.
    [[nodiscard]] bool reminders_refused();
    [[nodiscard]] bool reminders_failed();
    [[nodiscard]] Permission notification_state();
    [[nodiscard]] bool set_notification_state(Permission permission);
    /// What scans have found and the user should be told of now, by end day; each record comes once.
    /// Nothing during a scan, onboarding or quiet hours.
    [[nodiscard]] std::vector<Trial> take_found();

    // Offers.

    /// Only among the offers that the pages show.
    [[nodiscard]] Result<Offer> find_offer(OfferId id);
    /// Adds the offer as a running trial.
    [[nodiscard]] Result<TrialId> offer_started(OfferId id);
    [[nodiscard]] Result<> offer_hide(OfferId id);
    [[nodiscard]] Result<> replace_offers(const std::vector<Offer>& feed);
    /// The offers that the user should be told of now; each comes once.
    [[nodiscard]] std::vector<Offer> take_new_offers();

    // What the application remembers.

    void set_update(const std::optional<UpdateInfo>& update);
    /// None unless a plausible one is stored.
    [[nodiscard]] std::optional<WindowSize> window_size();
    /// The demo remembers none.
    void remember_window_size(WindowSize size);
    /// Keeps the sheet open in the main window, with what was typed into it, for the next start. The demo keeps none.
    [[nodiscard]] Result<> keep_open_sheet(const Json& sheet);
    /// The sheet kept at the last quit, or null; it comes back once.
    [[nodiscard]] Result<Json> take_open_sheet();
    /// Frees what the store keeps only to read its file faster: for a while in which nothing is asked of it.
    void rest();

    // Mailboxes. The keyring may wait for a person, so never change them on the main thread.

    [[nodiscard]] Result<std::vector<Source>> sources();
    /// Adds the kind, name, account and config of `source`, or renews the source of that kind and
    /// account, together with its password or tokens. When the row can't be written, the new secret
    /// doesn't stay.
    [[nodiscard]] Result<SourceId> connect_source(const Source& source, const std::optional<std::string>& secret,
                                                  const std::stop_token& stop);
    /// With its secret. The records found in it stay.
    [[nodiscard]] Result<> remove_source(SourceId id, const std::stop_token& stop);
    /// The user has seen what the inboxes' details told of, such as mail passed over, which they stop telling.
    [[nodiscard]] Result<> notes_seen();

    // The data folder.

    /// Looks after the database's files, whatever another program has done to them. When the file or its log
    /// has gone, as with a folder deleted while Keldora runs, makes the folder again and saves there all that
    /// the store holds; when another file has been put in its place, goes on with that one whole and keeps the
    /// one it had beside it; when the file could only be read, opens it for writing once the system lets it.
    /// The pages hear of each.
    [[nodiscard]] Result<> follow_folder();

    // All of it at once.

    /// The dismissed too, and subscriptions also when they are switched off.
    [[nodiscard]] Result<std::vector<Trial>> all_trials();
    [[nodiscard]] Result<Archive> archive();

    struct Deletion {
        Result<> traces_erased; ///< When this has failed, the records are gone all the same.
    };
    /// Deletes every secret, record, source and setting. Waits for the keyring.
    [[nodiscard]] Result<Deletion> delete_all(const std::stop_token& stop);

    // The steps of a scan, for `Scanner`. Once its source has been removed or connected anew, a read
    // is out of date, and nothing that it writes takes effect.

    /// False when the source is being scanned already.
    [[nodiscard]] bool begin_scan(SourceId id);
    /// None when the source has been removed.
    [[nodiscard]] Result<std::optional<SourceRead>> begin_read(SourceId id);
    /// The secret store as one read may use it.
    [[nodiscard]] std::unique_ptr<connectors::Secrets> secrets_for_read(SourceId id);
    /// Merges a page's findings and moves the source's cursor. False when the read is out of date.
    [[nodiscard]] Result<bool> commit_page(SourceId id, std::span<const FoundMail> page,
                                           const std::optional<std::string>& cursor);
    [[nodiscard]] Result<> end_read(SourceId id, const connectors::SourceResult<>& outcome);
    /// True when the source has been connected anew since its last read began, and needs another.
    [[nodiscard]] bool end_scan(SourceId id);
    /// The records whose mail is to be judged once more.
    [[nodiscard]] Result<std::vector<Trial>> begin_recheck();
    /// Steps back one of them whose mail no longer convinces.
    [[nodiscard]] Result<> doubt(const Trial& listed);
    /// Notes that the re-check has been done.
    [[nodiscard]] Result<> end_recheck();

private:
    /// Runs `work` under the lock, and gives what it gives.
    template <class Work>
    auto locked(Work work)
    {
        const std::scoped_lock lock{mutex_};
        return work();
    }

    /// The same for `work` that gives a `Result`, whose error becomes the sentence for the user.
    template <class Work>
    auto with_store(Work work)
    {
        return locked(work).map_error([](std::string sentence) { return sentence; });
    }

    /// Runs `work` as one transaction, and tells of the change when it has succeeded.
    template <class Work>
    auto change(Work work)
    {
        auto outcome = with_store([&] { return store_.transaction(work); });
        if (outcome)
            setup_.changed();
        return outcome;
    }

    /// What the store says was given, and what was given while it could not say so.
    [[nodiscard]] store::StoreResult<std::vector<Given>> given_so_far();
    /// Saves the note of reminders given; when that fails they are still given for the rest of this run.
    [[nodiscard]] Result<> note_given(std::span<const Given> given, const std::function<store::StoreResult<>()>& save);

    /// The same for `work` that answers whether it has changed anything.
    [[nodiscard]] Result<> change_if(const std::function<store::StoreResult<bool>()>& work);

    /// Sets one of the members below, and tells of it when that changes its value.
    template <class T>
    void assign(T& member, const T& value)
    {
        if (locked([&] { return std::exchange(member, value) != value; }))
            setup_.changed();
    }

    /// The same, for a change that the caller tells of.
    template <class T>
    [[nodiscard]] bool exchange(T& member, const T& value)
    {
        return locked([&] { return std::exchange(member, value) != value; });
    }
    /// Tells of a scan's page when it is time to, and of any earlier one that was not told of.
    void tell_of_page(bool changed);
    /// Tells of a change whatever the pace, as the start and the end of a scan do.
    void tell_of_scan();

    /// The stored row, unless the read of that source is out of date. Needs the lock.
    [[nodiscard]] store::StoreResult<std::optional<Source>> source_being_read(SourceId id);

    /// What keeps Keldora from saving, or what the pages should know of its folder, in the user's words.
    /// Needs the lock.
    [[nodiscard]] std::optional<std::string> saving_trouble() const;
    /// Writes the store into a new file at its path, and goes on with that one. Needs the lock.
    [[nodiscard]] Result<> save_again(const std::filesystem::path& file, const std::optional<std::string>& news);
    /// Goes on with the database that another program renamed over the store's file, and keeps beside it what
    /// the store held. Needs the lock.
    [[nodiscard]] Result<> take_renamed_over(const std::filesystem::path& file);
    /// Goes on with what another program wrote over the store's file, once that reads whole. Needs the lock.
    [[nodiscard]] Result<> take_written_over(const std::filesystem::path& file);
    /// Goes on with `fresh`, put in the store's place, and the notes of the reminders given that it has records
    /// for. Needs the lock.
    void take_instead(store::Store fresh, std::span<const Given> given);
    /// Goes on with `fresh`. Needs the lock.
    void replace_store(store::Store fresh);
    /// Says `news` in the pages for a day. Needs the lock.
    void tell_folder_news(std::string news);
    /// Notes in the database the reminders given while it could not take the note. Needs the lock.
    void note_given_aside();

    /// The lock over the store. Letting go of it tells the pages when saving has begun or stopped failing
    /// meanwhile, so that a write in the background that is refused is heard of like any change.
    class StoreLock {
    public:
        explicit StoreLock(Engine& engine) : engine_{engine} {}
        void lock() { mutex_.lock(); }
        void unlock();

    private:
        Engine& engine_;
        std::mutex mutex_;
    };

    const Setup setup_;

    /// Keeps a source's secret and its row in step. Taken before `mutex_`, which is never held while
    /// the keyring works.
    base::StoppableMutex secrets_mutex_;

    struct Scan {
        bool renewed = false; ///< The source has been connected anew since its read began.
    };

    StoreLock mutex_{*this}; ///< Guards all that follows.
    store::Store store_;
    std::optional<std::string> folder_trouble_; ///< Why the folder can't be made again.
    std::optional<std::string> folder_news_;    ///< What became of it, which the pages say for a day.
    UtcMoment news_since_;
    /// Which settings were put right at the start, which the pages say until the user saves them.
    std::optional<std::string> settings_news_;
    std::optional<std::string> told_saving_; ///< The saving trouble as the pages were last told of it.
    engine::KeptViews views_;
    std::map<SourceId, Scan> scans_;
    std::set<TrialId> found_; ///< Found by scans since the user was last told.
    engine::TellingPace pace_;
    std::optional<UpdateInfo> update_;
    /// What the latest settling changed, and its number, for as long as it can be taken back.
    std::optional<engine::Settled> settled_;
    std::uint64_t settlings_ = 0;
    Permission permission_ = Permission::unavailable;
    bool reminders_failed_ = false;
    /// Reminders that reached the user while their note could not be saved: none comes twice, in this run or
    /// while the aside keeps them, in the next.
    store::GivenAside given_aside_;
    std::vector<Given> unsaved_given_;
};

} // namespace keldora::engine
