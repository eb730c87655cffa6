#pragma once

#include "connectors/gather.hpp"
#include "connectors/gmail/records.hpp"
#include "connectors/mail_source.hpp"
#include "connectors/message/inbox.hpp"
#include "connectors/oauth/sign_in.hpp"

#include <span>

namespace keldora::gmail {

/// A Gmail mailbox. A first scan searches the old mail for likely words; after that the mailbox's
/// history tells what has arrived. The ids that either finds wait in the cursor for their turn.
class Gmail final : public connectors::MailSource {
public:
    Gmail(oauth::OAuthSession session, SourceId id)
        : connectors::MailSource{id},
          session_{std::move(session)},
          client_{session_.provider().name, session_.network()}
    {}

    [[nodiscard]] static connectors::SourceResult<oauth::Account> find_account(oauth::OAuthSession session,
                                                                               const std::stop_token& stop);

private:
    struct Place;
    /// A message that could not be read, and why.
    struct Unread {
        std::string id;
        connectors::SourceError error;
    };

    connectors::SourceResult<connectors::Batch> read_batch(const connectors::Cursor& cursor, Reach reach,
                                                           const std::stop_token& stop) override;

    /// The place from which this fetch takes its ids.
    [[nodiscard]] connectors::SourceResult<Place> find_work(const connectors::Cursor& cursor, Reach reach,
                                                            const std::stop_token& stop);
    [[nodiscard]] connectors::SourceResult<Place> first_scan(Reach reach, const std::stop_token& stop);
    /// None when Gmail no longer knows that position.
    [[nodiscard]] connectors::SourceResult<std::optional<Place>> read_history(const std::string& from,
                                                                              const std::stop_token& stop);
    [[nodiscard]] Result<std::vector<MailMessage>, Unread>
    fetch_messages(std::span<const std::string> ids, const message::Inbox& owner, const std::stop_token& stop);
    /// The failure of a batch, which counts the scans that could not read a message the same way.
    [[nodiscard]] connectors::SourceError count_failure(Place place, Unread unread) const;
    [[nodiscard]] connectors::SourceResult<std::optional<MailMessage>>
    fetch_message(const std::string& id, const message::Inbox& owner, const std::stop_token& stop);
    /// Also takes note of the mailbox's own address.
    [[nodiscard]] connectors::SourceResult<gmail::Profile> profile(const std::stop_token& stop);
    /// Whose mail this is, from the profile, which is read for it only the first time.
    [[nodiscard]] connectors::SourceResult<message::Inbox> mailbox(const std::stop_token& stop);

    template <class Record>
    [[nodiscard]] connectors::SourceResult<std::optional<Record>> get(const std::string& path, const url::Pairs& query,
                                                                      const std::stop_token& stop);
    [[nodiscard]] std::string address_of(const std::string& path, const url::Pairs& query) const;

    oauth::OAuthSession session_;
    gather::Client client_;
    std::optional<message::Inbox> owner_; ///< Known once the profile has been read.
};

} // namespace keldora::gmail
