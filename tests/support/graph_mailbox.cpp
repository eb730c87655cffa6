/*
 * Serves two listings of mail from a fixed list of items and keeps nothing between calls. `answer`
 * picks the listing by the end of the path and reads position and page size from the request;
 * `page` then cuts out the items and `selected` trims each one. Where a client stands is written
 * wholly into the links it gets, so it moves on only by following them.
 */
#include "support/graph_mailbox.hpp"

#include "base/text.hpp"
#include "base/url.hpp"

#include <algorithm>

namespace keldora::test {
namespace {

constexpr std::size_t usual_size = 10;

std::size_t number_in(const std::map<std::string, std::string>& query, const std::string& key, std::size_t fallback)
{
    const auto value = query.find(key);
    return value == query.end() ? fallback : text::parse_number<std::size_t>(value->second).value_or(fallback);
}

std::size_t most_per_page(const HttpRequest& request)
{
    const auto prefer = request.headers.find("prefer");
    if (prefer == request.headers.end() || !prefer->second.starts_with("odata.maxpagesize="))
        return usual_size;
    // "odata.maxpagesize=4" gives 4; a number that does not parse counts as no wish at all and
    // gives 10.
    return text::parse_number<std::size_t>(prefer->second.substr(prefer->second.find('=') + 1)).value_or(usual_size);
}

/// Only the members that "$select" names, and the id; without one, all but the headers.
Json selected(const Json& item, const std::map<std::string, std::string>& query)
{
    const auto select = query.find("$select");
    if (select == query.end()) {
        auto all = item;
        all.erase("internetMessageHeaders");
        return all;
    }
    Json kept = Json::object();
    // A name that the item lacks is left out, not sent as null.
    for (const auto part : text::split(select->second, ','))
        if (const std::string name{part}; item.contains(name))
            kept[name] = item[name];
    kept["id"] = item["id"];
    return kept;
}

} // namespace

HttpReply GraphMailbox::answer(const HttpRequest& request) const
{
    const auto at = [&](const char* path) { return request.path.ends_with(path); };
    if (at(search_path)) {
        const auto top = number_in(request.query, "$top", usual_size);
        const auto skip = number_in(request.query, "$skip", 0);
        auto json = page(request, skip, std::min(top, most_per_page(request)));
        // Steps by what the page really held, not by "$top": with 25 items, "$top=10" and a page
        // limit of 4, the first link says "$skip=4". A position past the end gives an empty page
        // and no link.
        if (skip + json["value"].size() < items_.size()) {
            // Starting from the whole query carries "$select" and the search words over into the
            // link.
            auto query = request.query;
            query["$top"] = std::to_string(top);
            query["$skip"] = std::to_string(skip + json["value"].size());
            json["@odata.nextLink"] = api_url_ + search_path + "?" + url::form(url::Pairs{query.begin(), query.end()});
        }
        return {.body = json::write(json)};
    }
    if (at(delta_path)) {
        // Both tokens are plain positions in `items_`. With 12 items and pages of 10, the first
        // answer links to "$skiptoken=10", the second holds two items and links to
        // "$deltatoken=12", and following that gives an empty page with the same link again.
        const auto from = number_in(request.query, "$skiptoken", number_in(request.query, "$deltatoken", 0));
        auto json = page(request, from, most_per_page(request));
        const auto next = from + json["value"].size();
        const auto select = request.query.find("$select");
        const auto link = [&](std::string address) {
            return select == request.query.end() ? address : url::with_pair(address, "$select", select->second);
        };
        if (next < items_.size())
            json["@odata.nextLink"] = link(api_url_ + delta_path + "?$skiptoken=" + std::to_string(next));
        else
            json["@odata.deltaLink"] = link(delta_link(next));
        return {.body = json::write(json)};
    }
    return {.status = 404};
}

std::string GraphMailbox::delta_link(std::size_t count) const
{
    return api_url_ + delta_path + "?$deltatoken=" + std::to_string(count);
}

Json GraphMailbox::page(const HttpRequest& request, std::size_t from, std::size_t size) const
{
    Json value = Json::array();
    for (std::size_t i = from; i < std::min(from + size, items_.size()); ++i)
        value.push_back(selected(items_[i], request.query));
    Json page = Json::object();
    page["value"] = std::move(value);
    return page;
}

} // namespace keldora::test
