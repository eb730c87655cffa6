#include "connectors/imap/imap.hpp"

#include "base/deadline.hpp"
#include "base/text.hpp"
#include "connectors/imap/inbox_reading.hpp"

namespace keldora::imap {
namespace {

constexpr std::chrono::seconds reading_limit{180};
constexpr std::chrono::seconds checking_limit{30};
/// From a batch of 50 down to the one message.
constexpr int most_halvings = 7;

bool is_smaller_batch_to_try(const connectors::SourceResult<connectors::Batch>& outcome)
{
    return !outcome && outcome.error().kind == connectors::SourceError::Kind::failed && outcome.error().cursor &&
           !outcome.error().note;
}

/// Logs in, gives `work` the session and a stop token that fires after `limit`, and logs out.
template <class Work>
auto in_session(const imap::Login& login, std::string_view password, const connectors::Network& network, Duration limit,
                const std::stop_token& stop, Work work) -> std::invoke_result_t<Work, imap::Session&, std::stop_token>
{
    auto session = TRY(imap::Session::open(login, password, network, stop));
    const base::Deadline deadline{network.clock, limit, stop};
    auto outcome = work(session, deadline.token());
    if (!outcome && deadline.is_over()) {
        auto lesson = std::move(outcome.error().cursor);
        outcome = fail(connectors::SourceError::unreachable(login.host));
        outcome.error().cursor = std::move(lesson);
    }
    session.log_out(network.clock, stop);
    return outcome;
}

} // namespace

connectors::SourceResult<connectors::Batch> Imap::read_batch(const connectors::Cursor& cursor, Reach reach,
                                                             const std::stop_token& stop)
{
    const auto password = TRY(secrets_.get(key_, stop));
    if (!password)
        return fail(
            connectors::SourceError::needs_access(fmt::format("Enter the password for {} again.", login_.user)));

    // The account is the inbox's own address, and the provider that serves this host writes the verdicts that count.
    // A host that no table knows leaves the server to be learned from the inbox's mail.
    std::vector<std::string> own;
    if (const auto account = text::lower(login_.account()); text::contains(account, "@"))
        own.push_back(account);
    message::Inbox owner{own, message::server_of_host(login_.host, own)};
    const auto read_from = [&](const connectors::Cursor& place) {
        return in_session(login_, *password, network_, reading_limit, stop,
                          [&](imap::Session& session, const std::stop_token& in_time) {
                              return imap::read_inbox(session, place, reach, network_.clock.utc_now(), owner,
                                                      most_held_, in_time);
                          });
    };
    auto outcome = read_from(cursor);
    // An answer that couldn't be read ends its session, and leaves a smaller batch to try: tried at once,
    // each in a session of its own, they find the one message that spoils them, which is passed over.
    for (int tries = 0; tries < most_halvings && is_smaller_batch_to_try(outcome); ++tries) {
        auto lesson = std::move(outcome.error().cursor);
        outcome = read_from(lesson);
        if (!outcome && !outcome.error().cursor)
            outcome.error().cursor = std::move(lesson);
    }
    return outcome;
}

connectors::SourceResult<> check_login(const Login& login, std::string_view password,
                                       const connectors::Network& network, const std::stop_token& stop)
{
    const auto open_inbox = [](Session& session, const std::stop_token& in_time) -> connectors::SourceResult<> {
        if (const auto inbox = session.examine_inbox(in_time); !inbox)
            return fail(connectors::io_error("The inbox couldn't be opened", inbox.error().description));
        return {};
    };
    return in_session(login, password, network, checking_limit, stop, open_inbox);
}

} // namespace keldora::imap
