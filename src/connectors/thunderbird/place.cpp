#include "connectors/thunderbird/place.hpp"

#include "base/json.hpp"

namespace keldora::thunderbird {
namespace {

/// A plain offset is how spots were written before they had marks.
Result<Spot> spot_in(const Json& stored)
{
    if (!stored.is_object())
        return Spot{TRY(json::as<std::uint64_t>(stored))};
    Spot spot;
    TRY(json::read(stored, "offset", spot.offset));
    TRY(json::read(stored, "start", spot.start));
    TRY(json::read(stored, "mark", spot.mark));
    if (spot.start > spot.offset)
        return json::invalid_type(stored, "a spot");
    return spot;
}

Result<Progress> progress_in(const Json& stored)
{
    if (!json::member(stored, "read").is_null()) {
        const auto names = TRY(json::field<std::vector<std::string>>(stored, "read"));
        return Seen{{names.begin(), names.end()}};
    }
    return spot_in(stored);
}

Json to_json(const Progress& progress)
{
    if (const auto* const seen = std::get_if<Seen>(&progress))
        return {{"read", seen->names}};
    const auto& spot = std::get<Spot>(progress);
    if (spot.mark.empty())
        return spot.offset;
    return {{"offset", spot.offset}, {"start", spot.start}, {"mark", spot.mark}};
}

} // namespace

Result<Place> parse_place(std::string_view cursor)
{
    const auto stored = TRY(json::parse(cursor));
    TRY(json::expect_object(stored, "Place"));
    Place place;
    for (const auto& [key, progress] : stored.get_ref<const Json::object_t&>())
        place[key] = TRY(progress_in(progress));
    return place;
}

std::string write_place(const Place& place)
{
    Json::object_t stored;
    for (const auto& [key, progress] : place)
        stored[key] = to_json(progress);
    return json::write(stored);
}

} // namespace keldora::thunderbird
