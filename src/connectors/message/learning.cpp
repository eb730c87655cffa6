#include "connectors/message/learning.hpp"

#include "base/json.hpp"
#include "base/text.hpp"
#include "base/url.hpp"
#include "connectors/message/verdicts.hpp"

#include <algorithm>

namespace keldora::message {
namespace {

/// What it takes of the inbox's mail for an id to count as its server's.
struct Enough {
    std::size_t mails = 30;
    std::size_t senders = 10;
    std::size_t percent = 80; ///< Of the mails looked at, those whose verdicts it heads.
};
constexpr Enough enough;

/// Ids that head some mail, beyond which new ones are not followed: the server's heads nearly every mail, so it is
/// among the first seen.
constexpr std::size_t most_ids = 8;
/// Past this many mails the counts are halved, so that the counts stay small and a server that changes its name is
/// learned anew in time.
constexpr std::size_t most_mails = 4000;

/// The id of the verdict on top of what came with the mail, where the inbox's server would have put its own.
std::optional<std::string> heading_id(const Headers& headers)
{
    const auto& fields = headers.fields();
    const auto start = mail_start(headers);
    for (std::size_t index = 0; index < start; ++index)
        if (text::equal_ignoring_ascii_case(fields[index].name, "Authentication-Results")) {
            auto id = authserv_id(fields[index].value);
            // A verdict that names no server can't be told from any other such one.
            return id.empty() ? std::nullopt : std::optional{std::move(id)};
        }
    return std::nullopt;
}

} // namespace

void Learning::note(const Headers& headers, std::string_view sender)
{
    ++mails_;
    if (const auto id = heading_id(headers)) {
        auto known = ids_.find(*id);
        if (known == ids_.end()) {
            if (ids_.size() >= most_ids)
                return forget_half();
            known = ids_.emplace(*id, Heading{}).first;
        }
        ++known->second.mails;
        const auto organisation = url::organisation_of(sender.substr(sender.rfind('@') + 1));
        if (!organisation.empty() && known->second.senders.size() < enough.senders)
            known->second.senders.insert(organisation);
    }
    forget_half();
}

void Learning::forget_half()
{
    if (mails_ < most_mails)
        return;
    mails_ /= 2;
    for (auto& [id, heading] : ids_)
        heading.mails /= 2;
    std::erase_if(ids_, [](const auto& entry) { return entry.second.mails == 0; });
}

std::optional<std::string> Learning::server_id() const
{
    if (mails_ < enough.mails)
        return std::nullopt;
    for (const auto& [id, heading] : ids_)
        if (heading.mails * 100 >= mails_ * enough.percent && heading.senders.size() >= enough.senders)
            return id;
    return std::nullopt;
}

Result<Learning> Learning::deserialize(const Json& stored)
{
    Learning learning;
    TRY(json::read(stored, "mails", learning.mails_));
    const auto& ids = json::member(stored, "ids");
    if (!ids.is_object())
        return json::invalid_type(ids, "ids");
    for (const auto& [id, heading] : ids.items()) {
        auto& known = learning.ids_[id];
        TRY(json::read(heading, "mails", known.mails));
        const auto senders = TRY(json::field<std::vector<std::string>>(heading, "senders"));
        known.senders = {senders.begin(), senders.end()};
        if (known.mails > learning.mails_ || known.senders.size() > enough.senders)
            return json::invalid_type(heading, "a heading");
    }
    if (learning.ids_.size() > most_ids)
        return json::invalid_type(ids, "ids");
    return learning;
}

Json Learning::to_json() const
{
    Json ids = Json::object();
    for (const auto& [id, heading] : ids_)
        ids[id] = {{"mails", heading.mails}, {"senders", heading.senders}};
    return {{"mails", mails_}, {"ids", std::move(ids)}};
}

} // namespace keldora::message
