#include "engine/source_read.hpp"

#include "base/text.hpp"
#include "store/sources.hpp"
#include "store/values.hpp"

namespace keldora::engine::scan {
namespace {

/// Where a source's details keep what the user has to hear of although its mail is read, until the user
/// has seen it.
constexpr auto note_key = "note";

std::optional<std::string> note_of(const Source& source)
{
    auto note = json::field<std::string>(source.config, note_key);
    return note ? std::optional{std::move(*note)} : std::nullopt;
}

/// The notes that the user hasn't seen, the newest last; only the newest when they grow long.
std::string with_note(const std::optional<std::string>& notes, const std::string& note)
{
    constexpr std::size_t longest = 1'000;
    if (!notes || text::contains(*notes, note))
        return notes.value_or(note);
    const auto both = *notes + " " + note;
    return both.size() <= longest ? both : note;
}

SourceState state_after(const connectors::SourceError& error)
{
    if (error.note)
        return SourceState::connected;
    switch (error.kind) {
    case connectors::SourceError::Kind::needs_access: return SourceState::needs_access;
    case connectors::SourceError::Kind::unreachable: return SourceState::connected;
    case connectors::SourceError::Kind::failed: break;
    }
    return SourceState::error;
}

} // namespace

store::StoreResult<std::optional<Source>> find_source(store::Store& store, SourceId id)
{
    for (Source& source : TRY(store::list_sources(store)))
        if (source.id == id)
            return std::move(source);
    return std::nullopt;
}

store::StoreResult<SourceRead> prepare_read(store::Store& store, Source source)
{
    const bool wide = store::load_settings(store).value_or(Settings{}).subscriptions;
    if (wide != json::field<bool>(source.config, "wide").value_or(false)) {
        if (wide)
            source.cursor.reset();
        if (!source.config.is_object())
            source.config = Json::object();
        source.config["wide"] = wide;
        TRY(store::update_source(store, source));
    }
    return SourceRead{std::move(source), wide ? Reach::subscriptions : Reach::trials};
}

store::StoreResult<> record_outcome(store::Store& store, Source source, const connectors::SourceResult<>& outcome,
                                    UtcMoment now)
{
    if (outcome) {
        source.state = SourceState::connected;
        source.last_error = note_of(source);
        source.last_scan_at = now;
    } else {
        source.state = state_after(outcome.error());
        source.last_error = error_text(outcome.error());
        // Another failure is shown in its place while it lasts, and the note comes back after it.
        if (outcome.error().note && source.config.is_object())
            source.config[note_key] = with_note(note_of(source), *source.last_error);
    }
    return store::update_source(store, source);
}

bool forget_note(Source& source)
{
    const auto note = note_of(source);
    if (!note)
        return false;
    source.config.erase(note_key);
    if (source.last_error == note)
        source.last_error.reset();
    return true;
}

} // namespace keldora::engine::scan
