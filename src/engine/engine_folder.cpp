#include "engine/engine.hpp"

#include "store/given.hpp"
#include "store/salvage.hpp"
#include "store/trials.hpp"
#include "store/values.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <system_error>

namespace keldora::engine {
namespace {

/// How long the pages say what became of the folder.
constexpr std::chrono::hours news_lasts{24};

constexpr std::string_view changes_kept_for_the_run = "What changes now is kept only until Keldora quits.";

/// Makes a rename last. Not every file system can, and the file is in place either way.
void sync_folder(const std::filesystem::path& folder)
{
    if (const auto opened = FileDescriptor::open(folder, O_RDONLY | O_DIRECTORY))
        ::fsync(opened->get());
}

std::string saved_again_text(const std::filesystem::path& folder, bool had_folder)
{
    if (had_folder)
        return fmt::format("Keldora's database in {} was deleted while it ran. What it held is saved there again.",
                           folder.string());
    return fmt::format("Keldora's folder {} was deleted while it ran. What it held is saved again in a new one.",
                       folder.string());
}

std::string log_gone_text(const std::filesystem::path& folder)
{
    return fmt::format("The log of Keldora's database in {} was deleted while it ran. What it held is saved there "
                       "again.",
                       folder.string());
}

/// Somebody may have put back an older copy on purpose, or a program that syncs folders may have put another
/// one there by mistake, and either would be lost by replacing the other.
std::string put_back_text(const std::filesystem::path& folder, const std::optional<std::filesystem::path>& kept)
{
    const auto taken =
        fmt::format("Keldora's database in {} was replaced while it ran, and Keldora now uses the one that was put "
                    "there.",
                    folder.string());
    if (kept)
        return fmt::format("{} What it held until then is kept in {}.", taken, kept->string());
    return fmt::format("{} What it held until then could not be kept, as the file itself was written over.", taken);
}

/// Why a database that was put there can't be used, as part of a sentence.
std::string reason(const store::StoreError& error)
{
    if (error.kind == store::StoreError::Kind::too_new)
        return "it was made by a newer version of Keldora";
    return error.detail.empty() ? "it is damaged" : error.detail;
}

std::string refused_text(const std::filesystem::path& folder, std::string_view done, const std::string& why,
                         std::string_view then)
{
    return fmt::format("Keldora's database in {} was {} while it ran by a file that it can't use ({}). {}",
                       folder.string(), done, why, then);
}

/// The database that was put there, if it can be used whole.
store::StoreResult<store::Store> open_whole(const std::filesystem::path& file)
{
    auto store = TRY(store::open(file));
    if (TRY(store::is_damaged(store)))
        return fail(store::StoreError{store::StoreError::Kind::damaged});
    return store;
}

/// Copies the file at the store's path as it is, if the copy can be used whole.
Result<> copy_whole(const store::Store& store, const std::filesystem::path& copy)
{
    std::error_code error;
    std::filesystem::remove(copy, error);
    if (const auto copied = store.copy_file(copy); !copied) {
        std::filesystem::remove(copy, error);
        return fail("{}", copied.error().message());
    }
    const auto opened = open_whole(copy);
    if (opened)
        return {};
    std::filesystem::remove(copy, error);
    return fail("{}", reason(opened.error()));
}

/// The notes of the reminders given for the charges that `store` has records of, so that none of those comes
/// twice.
store::StoreResult<> add_given_for_records(store::Store& store, std::span<const Given> given)
{
    const auto listed = TRY(store::list_trials(store));
    std::vector<Given> kept;
    for (const Given& one : given)
        if (const auto record = std::ranges::find(listed, one.trial, &Trial::id);
            record != listed.end() && record->ends_on == one.ends_on)
            kept.push_back(one);
    return store::add_given(store, kept);
}

} // namespace

Result<> Engine::follow_folder()
{
    bool records_changed = false;
    auto followed = locked([&]() -> Result<> {
        if (folder_news_ && clock().utc_now() - news_since_ >= news_lasts)
            folder_news_.reset();
        const auto file = store_.file();
        // The demo's store is in memory.
        if (file.empty())
            return {};
        const auto folder = file.parent_path();
        switch (store_.outside_change()) {
        case sql::OutsideChange::none:
            folder_trouble_.reset();
            // SQLite never writes with a connection that it opened for reading, nor with any other to the same
            // file in this process while that one lives, so the file is replaced by a copy.
            if (store_.is_read_only() && ::access(folder.c_str(), W_OK) == 0)
                return save_again(file, std::nullopt);
            return {};
        case sql::OutsideChange::file_gone: {
            const bool had_folder = files::is_folder(folder);
            if (const auto made = files::make_private_folder(folder); !made) {
                folder_trouble_ = store::StoreError{store::StoreError::Kind::read_only, folder.string()};
                return fail("{} ({})", *folder_trouble_, made.error().message());
            }
            return save_again(file, saved_again_text(folder, had_folder));
        }
        case sql::OutsideChange::log_gone: return save_again(file, log_gone_text(folder));
        case sql::OutsideChange::replaced: records_changed = true; return take_renamed_over(file);
        case sql::OutsideChange::rewritten: records_changed = true; return take_written_over(file);
        }
        return {};
    });
    if (records_changed)
        setup_.changed();
    return followed;
}

Result<> Engine::save_again(const std::filesystem::path& file, const std::optional<std::string>& news)
{
    // Under the lock throughout, so that no change is written to the old file once the copy has begun.
    const auto copy = file.string() + ".new";
    std::error_code error;
    std::filesystem::remove(copy, error);
    TRY(store::write_copy(store_, copy));
    store_.remove_own_companions();
    std::filesystem::rename(copy, file, error);
    if (error) {
        std::filesystem::remove(copy, error);
        return fail("Keldora can't save its database again in {}: {}", file.parent_path().string(), error.message());
    }
    sync_folder(file.parent_path());
    auto fresh = store::open(file);
    if (!fresh) {
        // As though no copy had been made, so that the next look tries again.
        std::filesystem::remove(file, error);
        for (const char* const suffix : {"-wal", "-shm"})
            std::filesystem::remove(file.string() + suffix, error);
        return fail(std::move(fresh.error()));
    }
    replace_store(std::move(*fresh));
    folder_trouble_.reset();
    if (news)
        tell_folder_news(*news);
    return {};
}

Result<> Engine::take_renamed_over(const std::filesystem::path& file)
{
    const auto folder = file.parent_path();
    // Renamed away, the store's own file is still whole.
    std::optional<std::filesystem::path> kept = store::free_name_beside(file, "replaced");
    if (!store::write_copy(store_, *kept)) {
        std::error_code ignored;
        std::filesystem::remove(*kept, ignored);
        kept.reset();
    }
    const auto given = store::list_given(store_).value_or(std::vector<Given>{});
    store_.remove_own_companions();

    auto fresh = open_whole(file);
    if (!fresh && kept) {
        const auto aside = store::free_name_beside(file, "damaged");
        std::error_code ignored;
        std::filesystem::rename(file, aside, ignored);
        std::filesystem::rename(*kept, file, ignored);
        sync_folder(folder);
        take_instead(TRY(store::open(file)), given);
        tell_folder_news(refused_text(folder, "replaced", reason(fresh.error()),
                                      fmt::format("Keldora goes on with what it held, and has set that file aside as "
                                                  "{}.",
                                                  aside.string())));
        return {};
    }
    if (!fresh) {
        folder_trouble_ = refused_text(folder, "replaced", reason(fresh.error()), changes_kept_for_the_run);
        return fail(*folder_trouble_);
    }
    take_instead(std::move(*fresh), given);
    tell_folder_news(put_back_text(folder, kept));
    return {};
}

Result<> Engine::take_written_over(const std::filesystem::path& file)
{
    const auto folder = file.parent_path();
    // The other program may not be done yet: what it wrote is taken once a copy of it reads whole, and the store,
    // whose checkpoints wait until then, goes on as it was.
    const auto copy = file.string() + ".new";
    if (const auto whole = copy_whole(store_, copy); !whole) {
        folder_trouble_ = refused_text(folder, "written over", whole.error(), changes_kept_for_the_run);
        return fail(*folder_trouble_);
    }
    // Of the store's own file, only the pages that its log and memory hold are left: a copy would mix them with
    // those of the new file.
    const auto given = store::list_given(store_).value_or(std::vector<Given>{});
    store_.remove_own_companions();
    // Until the store has closed, another connection to the file in this process would share what the store knows
    // of its log.
    auto standing_in = TRY(store::open(store::in_memory));
    standing_in.cache().carry_on_from(store_.cache());
    store_.leave_path_when_closed();
    {
        const store::Store before = std::exchange(store_, std::move(standing_in));
    }

    std::error_code error;
    std::filesystem::rename(copy, file, error);
    sync_folder(folder);
    take_instead(TRY(store::open(file)), given);
    tell_folder_news(put_back_text(folder, std::nullopt));
    return {};
}

void Engine::take_instead(store::Store fresh, std::span<const Given> given)
{
    std::ignore = add_given_for_records(fresh, given);
    replace_store(std::move(fresh));
    folder_trouble_.reset();
    settings_news_ = store::put_settings_in_range(store_).value_or(std::nullopt);
}

void Engine::replace_store(store::Store fresh)
{
    // The old connection would delete the log and shared memory at its path, which are now the new one's.
    store_.leave_path_when_closed();
    // A generation of records that the views have never seen, so that they are made whole again.
    fresh.cache().carry_on_from(store_.cache());
    const store::Store old = std::exchange(store_, std::move(fresh));
    note_given_aside();
}

void Engine::tell_folder_news(std::string news)
{
    folder_news_ = std::move(news);
    news_since_ = clock().utc_now();
}

} // namespace keldora::engine
