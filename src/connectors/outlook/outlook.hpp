#pragma once

#include "connectors/gather.hpp"
#include "connectors/mail_source.hpp"
#include "connectors/message/inbox.hpp"
#include "connectors/oauth/sign_in.hpp"
#include "connectors/outlook/records.hpp"

namespace keldora::outlook {

/// The mailbox of a Microsoft account, through Graph. A first run starts to watch the inbox from that
/// moment, then pages through a search of the older mail; later fetches ask the watch what is new.
class Outlook final : public connectors::MailSource {
public:
    /// `address` is the mailbox's own, as its account was found. Without one, no mail counts as sent to the owner.
    /// An answer larger than `largest` bytes is not read: a page that holds one is read again in smaller pages.
    Outlook(oauth::OAuthSession session, SourceId id, std::string_view address = {},
            std::size_t largest = gather::Client::most_bytes);

    [[nodiscard]] static connectors::SourceResult<oauth::Account> find_account(oauth::OAuthSession session,
                                                                               const std::stop_token& stop);

private:
    struct Place;

    connectors::SourceResult<connectors::Batch> read_batch(const connectors::Cursor& cursor, Reach reach,
                                                           const std::stop_token& stop) override;

    [[nodiscard]] connectors::SourceResult<Place> first_run(Reach reach, const std::stop_token& stop);
    /// Gives the link that will tell what arrives from `now` on.
    [[nodiscard]] connectors::SourceResult<std::string> start_watching(UtcMoment now, const std::stop_token& stop);
    /// Goes on with the first run's search at `link`.
    [[nodiscard]] connectors::SourceResult<connectors::Batch> read_search(const std::string& link, Place place,
                                                                          const std::stop_token& stop);
    [[nodiscard]] connectors::SourceResult<connectors::Batch> read_delta(Place place, const std::stop_token& stop);
    /// The page at `link`, in pages of `place`'s size, which it brings up to date.
    [[nodiscard]] connectors::SourceResult<std::optional<outlook::Page>>
    read_page(const std::string& link, Place& place, const std::stop_token& stop);
    /// The page at `address`, of one item that is too large, with its headers alone.
    [[nodiscard]] connectors::SourceResult<std::optional<outlook::Page>> headers_only(const std::string& address,
                                                                                      const std::stop_token& stop);
    [[nodiscard]] connectors::Batch batch_of(const outlook::Page& page, const Place& next) const;

    [[nodiscard]] std::string api_url(std::string_view path, const url::Pairs& query) const;
    /// `size` is the most that a page of the answer may hold.
    template <class Record>
    [[nodiscard]] connectors::SourceResult<std::optional<Record>> get(const std::string& address,
                                                                      const std::stop_token& stop, std::size_t size);

    oauth::OAuthSession session_;
    gather::Client client_;
    message::Inbox owner_;
};

} // namespace keldora::outlook
