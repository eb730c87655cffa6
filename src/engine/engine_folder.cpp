#include "engine/engine.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <system_error>
#include <tuple>

namespace keldora {
namespace {

/// How long the pages say that the folder was made again.
constexpr std::chrono::hours news_lasts{24};

/// What SQLite keeps beside a database. Once the database has gone they are nobody's: beside a new one of
/// the same name they would be taken for its own.
void remove_companions(const std::filesystem::path& database)
{
    std::error_code ignored;
    for (const char* const suffix : {"-wal", "-shm"})
        std::filesystem::remove(database.string() + suffix, ignored);
}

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

/// Somebody may have put back an older copy on purpose, and either one would be lost by replacing the other.
std::string replaced_text(const std::filesystem::path& folder)
{
    return fmt::format("Keldora's database in {} was replaced while it ran. What changes now is kept only until "
                       "Keldora quits; then it uses the new one.",
                       folder.string());
}

} // namespace

Result<> Engine::follow_folder()
{
    const auto [file, opened_as, read_only] = locked([&] {
        if (folder_news_ && clock().utc_now() - news_since_ >= news_lasts)
            folder_news_.reset();
        return std::tuple{store_.file(), opened_as_, store_.is_read_only()};
    });
    // The demo's store is in memory.
    if (file.empty() || !opened_as)
        return {};
    const auto folder = file.parent_path();
    if (const auto there = files::file_id(file); there != opened_as) {
        if (there) {
            locked([&] { folder_trouble_ = replaced_text(folder); });
            return {};
        }
        const bool had_folder = files::is_folder(folder);
        if (const auto made = files::make_private_folder(folder); !made) {
            const std::string trouble = StoreError{StoreError::Kind::read_only, folder.string()};
            locked([&] { folder_trouble_ = trouble; });
            return fail("{} ({})", trouble, made.error().message());
        }
        return save_again(file, saved_again_text(folder, had_folder));
    }

    locked([&] { folder_trouble_.reset(); });
    // SQLite never writes with a connection that it opened for reading, nor with any other to the same file in
    // this process while that one lives, so the file is replaced by a copy.
    if (read_only && ::access(folder.c_str(), W_OK) == 0)
        return save_again(file, std::nullopt);
    return {};
}

Result<> Engine::save_again(const std::filesystem::path& file, const std::optional<std::string>& news)
{
    // Under the lock throughout, so that no change is written to the old file once the copy has begun.
    return locked([&]() -> Result<> {
        const auto copy = file.string() + ".new";
        std::error_code error;
        std::filesystem::remove(copy, error);
        TRY(store::write_copy(store_, copy));
        remove_companions(file);
        std::filesystem::rename(copy, file, error);
        if (error) {
            std::filesystem::remove(copy, error);
            return fail("Keldora can't save its database again in {}: {}", file.parent_path().string(),
                        error.message());
        }
        sync_folder(file.parent_path());
        auto fresh = store::open(file);
        if (!fresh) {
            // As though no copy had been made, so that the next look tries again.
            std::filesystem::remove(file, error);
            remove_companions(file);
            return fail(std::move(fresh.error()));
        }
        replace_store(std::move(*fresh));
        folder_trouble_.reset();
        if (news) {
            folder_news_ = news;
            news_since_ = clock().utc_now();
        }
        return {};
    });
}

void Engine::replace_store(Store fresh)
{
    // The old connection would delete the log and shared memory at its path, which are now the new one's.
    store_.leave_path_when_closed();
    // A generation of records that the views have never seen, so that they are made whole again.
    fresh.cache().carry_on_from(store_.cache());
    const Store old = std::exchange(store_, std::move(fresh));
    opened_as_ = files::file_id(store_.file());
}

} // namespace keldora
