/*
 * Groups records under one lower-case key per service, taken from the catalogue's name where the
 * service is known, so that differently spelt names meet in one group.
 */
#include "engine/by_service.hpp"

#include "base/text.hpp"
#include "detect/catalogue.hpp"

#include <algorithm>

namespace keldora::engine {

// Equal just when `catalogue::same_service` holds for the two names.
std::string service_key(std::string_view service)
{
    const auto* known = catalogue::find(service);
    return text::lower(known ? known->name : service);
}

RecordsByService::RecordsByService(std::vector<Trial> records)
{
    for (Trial& record : records)
        groups_[service_key(record.service)].push_back(std::move(record));
}

// A service without records gives an empty span, and asking for it adds no group.
std::span<const Trial> RecordsByService::of(std::string_view service) const
{
    const auto group = groups_.find(service_key(service));
    return group == groups_.end() ? std::span<const Trial>{} : group->second;
}

void RecordsByService::put(Trial record)
{
    // Only the group of the record's present service is searched, so after a change of service the
    // old entry has to be taken out with `remove`.
    auto& group = groups_[service_key(record.service)];
    if (const auto known = std::ranges::find(group, record.id, &Trial::id); known != group.end())
        *known = std::move(record);
    else
        group.push_back(std::move(record));
}

void RecordsByService::remove(std::string_view service, TrialId id)
{
    if (const auto group = groups_.find(service_key(service)); group != groups_.end())
        std::erase_if(group->second, [id](const Trial& record) { return record.id == id; });
}

} // namespace keldora::engine
