#include "engine/source_read.hpp"

#include "store/sources.hpp"
#include "store/values.hpp"

namespace keldora::scan {
namespace {

SourceState state_after(const SourceError& error)
{
    switch (error.kind) {
    case SourceError::Kind::needs_access: return SourceState::needs_access;
    case SourceError::Kind::unreachable: return SourceState::connected;
    case SourceError::Kind::failed: break;
    }
    return SourceState::error;
}

} // namespace

StoreResult<std::optional<Source>> find_source(Store& store, SourceId id)
{
    for (Source& source : TRY(store::list_sources(store)))
        if (source.id == id)
            return std::move(source);
    return std::nullopt;
}

StoreResult<SourceRead> prepare_read(Store& store, Source source)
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
    return SourceRead{std::move(source), wide};
}

StoreResult<> record_outcome(Store& store, Source source, const SourceResult<>& outcome, UtcMoment now)
{
    if (outcome) {
        source.state = SourceState::connected;
        source.last_error.reset();
        source.last_scan_at = now;
    } else {
        source.state = state_after(outcome.error());
        source.last_error = error_text(outcome.error());
    }
    return store::update_source(store, source);
}

} // namespace keldora::scan
