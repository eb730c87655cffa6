/*
 * Works out an account's name and shown address from one listing of messages. The owner named in
 * the listing's context wins if it is an address; otherwise a majority vote over the messages'
 * recipients supplies what is shown.
 */
#include "connectors/outlook/account.hpp"

#include "base/json.hpp"
#include "base/text.hpp"

#include <map>
#include <set>

namespace keldora::outlook {
namespace {

constexpr std::size_t fewest_messages = 3;

/// The name in "…/$metadata#users('name')/messages".
std::optional<std::string> named_owner(const Json& listing)
{
    constexpr std::string_view opening = "users('";
    const auto context = json::field<std::string>(listing, "@odata.context").value_or("");
    const auto found = context.find(opening);
    if (found == std::string::npos)
        return std::nullopt;
    const auto start = found + opening.size();
    const auto end = context.find("')", start);
    if (end == std::string::npos)
        return std::nullopt;
    // Only the escaped at sign is decoded: "a%40b" gives "a@b", and other escapes stay as they
    // are.
    return text::replace_all(context.substr(start, end - start), "%40", "@");
}

std::set<std::string> recipients_of(const Json& message)
{
    // A set, so that a message naming an address twice, or in different case, gives it one vote.
    std::set<std::string> addresses;
    for (const Json& recipient : json::member(message, "toRecipients")) {
        const auto address = json::field<std::string>(json::member(recipient, "emailAddress"), "address");
        if (address && text::contains(*address, "@"))
            addresses.insert(text::lower(*address));
    }
    return addresses;
}

std::optional<std::string> usual_recipient(const Json& messages)
{
    if (!messages.is_array())
        return std::nullopt;
    std::map<std::string, std::size_t> counts;
    for (const Json& message : messages)
        for (const auto& address : recipients_of(message))
            ++counts[address];

    const auto most = std::ranges::max_element(counts, {}, [](const auto& entry) { return entry.second; });
    // Of 25 messages, 13 must name the address, since 2 * 12 is not above 25; of 3, all must.
    // Messages without recipients count in the total too.
    if (most == counts.end() || most->second < fewest_messages || 2 * most->second <= messages.size())
        return std::nullopt;
    return most->first;
}

} // namespace

oauth::Account mailbox_address(const Json& listing)
{
    const auto owner = named_owner(listing);
    if (owner && text::contains(*owner, "@"))
        return {*owner, *owner};
    const auto shown = usual_recipient(json::member(listing, "value")).value_or("Microsoft account");
    // An opaque id stays the name, so the vote affects only what is shown.
    return {owner.value_or(shown), shown};
}

} // namespace keldora::outlook
