#pragma once

/// Microsoft Graph's two listings of mail over a fixed set of messages: the search, which pages by
/// "$top" and "$skip", and the inbox's delta query, which pages by tokens in its links. Both take the
/// header "Prefer: odata.maxpagesize=N" as the most a page may hold, and answer with the members that
/// "$select" names (the id always). As Graph does, they send a message's headers only when "$select" names them,
/// and the delta query's links go on with the members that its first request named. Search words and filters are
/// not looked at: every message fits.

#include "base/json.hpp"
#include "support/http_server.hpp"

#include <cstddef>
#include <string>
#include <vector>

namespace keldora::test {

class GraphMailbox {
public:
    static constexpr auto search_path = "/me/messages";
    static constexpr auto delta_path = "/me/mailFolders/inbox/messages/delta";

    /// `api_url` is where the interface lies, and where the answers' links point.
    GraphMailbox(std::string api_url, std::vector<Json> items) : api_url_{std::move(api_url)}, items_(std::move(items))
    {}

    /// Safe to call from several threads.
    [[nodiscard]] HttpReply answer(const HttpRequest& request) const;

    /// The delta query's link to what follows the first `count` messages.
    [[nodiscard]] std::string delta_link(std::size_t count) const;

private:
    /// At most `size` items from `from` on.
    [[nodiscard]] Json page(const HttpRequest& request, std::size_t from, std::size_t size) const;

    std::string api_url_;
    std::vector<Json> items_;
};

} // namespace keldora::test
