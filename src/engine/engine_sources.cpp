/*
 * Connects, lists and removes sources, keeping each row in the store in step with its secret in
 * setup_.secrets. A secret's key is made from the source's kind and account, so the row is what
 * leads back to it. Where both locks are needed, secrets_mutex_ is taken first and mutex_ inside
 * it; keep that order, or two threads could wait for each other. Reads under way get their secrets
 * through secrets_for_read, which uses the same two locks in the same order.
 */
#include "engine/engine.hpp"

#include "engine/guarded_secrets.hpp"
#include "engine/source_read.hpp"
#include "store/sources.hpp"

#include <algorithm>

namespace keldora::engine {
namespace {

Result<base::StoppableMutex::Lock> take(base::StoppableMutex& mutex, const std::stop_token& stop)
{
    if (auto lock = mutex.lock(stop))
        return lock;
    return fail("Keldora is quitting.");
}

/// The browser has just said "You're signed in", so the user has to hear that it came to nothing.
std::string why_not_kept(const Source& source, const connectors::SourceError& error)
{
    // There is no default, so a compiler that checks switches can point out a kind that was added
    // but not handled here.
    switch (source.kind) {
    case SourceKind::gmail:
    case SourceKind::outlook: return "Couldn't keep the sign-in: " + error_text(error);
    case SourceKind::apple_mail:
    case SourceKind::thunderbird:
    case SourceKind::spark:
    case SourceKind::imap: break;
    }
    return error_text(error);
}

/// The secret that renewing `source` replaces, so that a failure can put it back. None when it has no
/// row yet, or when the keyring can't say; writing will then tell why.
std::optional<std::string> secret_replaced(connectors::Secrets& secrets, const std::vector<Source>& rows,
                                           const Source& source, const std::stop_token& stop)
{
    // Kind and account are compared because they make up the key: a row that differs only in its
    // config shares the same secret.
    const bool has_row = std::ranges::any_of(
        rows, [&](const Source& row) { return row.kind == source.kind && row.account == source.account; });
    if (!has_row)
        return std::nullopt;
    return secrets.get(connectors::secret_key(source.kind, source.account), stop).value_or(std::nullopt);
}

} // namespace

Result<std::vector<Source>> Engine::sources()
{
    return with_store([&] { return store::list_sources(store_); });
}

Result<SourceId> Engine::connect_source(const Source& source, const std::optional<std::string>& secret,
                                        const std::stop_token& stop)
{
    const auto write_row = [&]() -> Result<SourceId> {
        const std::scoped_lock lock{mutex_};
        const auto id =
            TRY(store::upsert_source(store_, source.kind, source.display_name, source.account, source.config));
        // Marked under the same lock that wrote the row, so the running read can't commit a page
        // between the two.
        if (const auto scan = scans_.find(id); scan != scans_.end())
            scan->second.renewed = true;
        return id;
    };
    const auto write_secret_and_row = [&]() -> Result<SourceId> {
        // Held until the row is written or the old secret is back, so a guarded read never meets
        // the new secret beside the old row.
        const auto lock = TRY(take(secrets_mutex_, stop));
        const auto key = connectors::secret_key(source.kind, source.account);
        const auto previous = secret_replaced(setup_.secrets, TRY(sources()), source, stop);
        // Returning here leaves the old row untouched, as the secret is written before it.
        if (const auto kept = setup_.secrets.set(key, *secret, stop); !kept)
            return fail(why_not_kept(source, kept.error()));
        auto id = write_row();
        // Without a row, nothing would ever delete it; beside the old row, it would go to the old server.
        if (!id)
            std::ignore = previous ? setup_.secrets.set(key, *previous, stop) : setup_.secrets.remove(key, stop);
        return id;
    };

    const SourceId id = TRY(secret ? write_secret_and_row() : write_row());
    setup_.changed();
    return id;
}

Result<> Engine::remove_source(SourceId id, const std::stop_token& stop)
{
    const auto source = TRY(locked([&] { return scan::find_source(store_, id); }));
    {
        // Declared out here so that it outlives the `if`: were it released before the row is
        // deleted, a read could still pass its check and write its tokens back.
        base::StoppableMutex::Lock lock;
        if (source && connectors::keeps_secret(source->kind)) {
            lock = TRY(take(secrets_mutex_, stop));
            const auto key = connectors::secret_key(source->kind, source->account);
            // The secret goes first. If that fails, the row stays, and with it the kind and
            // account needed to try again.
            TRY(setup_.secrets.remove(key, stop).map_error(connectors::error_text));
        }
        TRY(locked([&] { return store::delete_source(store_, id); }));
    }
    setup_.changed();
    return {};
}

Result<> Engine::notes_seen()
{
    const bool forgotten = TRY(locked([&]() -> store::StoreResult<bool> {
        bool any = false;
        for (Source& source : TRY(store::list_sources(store_)))
            if (scan::forget_note(source)) {
                TRY(store::update_source(store_, source));
                any = true;
            }
        return any;
    }));
    if (forgotten)
        setup_.changed();
    return {};
}

Result<Engine::Deletion> Engine::delete_all(const std::stop_token& stop)
{
    Deletion deletion;
    {
        const auto secrets_lock = TRY(take(secrets_mutex_, stop));
        // As in remove_source, secrets go while the rows can still name their keys; the first
        // failure ends the deletion with all rows in place.
        for (const Source& source : TRY(sources()))
            if (connectors::keeps_secret(source.kind))
                TRY(setup_.secrets.remove(connectors::secret_key(source.kind, source.account), stop)
                        .map_error(connectors::error_text));

        const std::scoped_lock lock{mutex_};
        TRY(store::delete_all(store_));
        // What is kept in memory refers to records that are now gone, and given_aside_ has its own
        // copy of the unsaved notes, so it is emptied as well.
        found_.clear();
        unsaved_given_.clear();
        given_aside_.keep({});
        // The records are already deleted by now, so a failure here is handed back within the
        // result instead of failing the whole call.
        if (const auto erased = store::erase_traces(store_); !erased)
            deletion.traces_erased = fail<std::string>(erased.error());
    }
    setup_.changed();
    return deletion;
}

std::unique_ptr<connectors::Secrets> Engine::secrets_for_read(SourceId id)
{
    // The check runs anew for each get, set and remove, so a removal or renewal in the middle of a
    // read counts from the next call on. It captures `this`, so the engine must outlive the
    // returned object.
    return std::make_unique<GuardedSecrets>(setup_.secrets, secrets_mutex_, [this, id]() -> Result<bool> {
        return TRY(locked([&] { return source_being_read(id); })).has_value();
    });
}

} // namespace keldora::engine
