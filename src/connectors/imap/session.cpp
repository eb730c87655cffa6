#include "connectors/imap/session.hpp"

#include "base/deadline.hpp"
#include "base/log.hpp"
#include "base/text.hpp"

#include <fmt/format.h>

#include <algorithm>

namespace keldora::imap {
namespace {

constexpr std::chrono::seconds connect_limit{20};
/// Generous, because servers make a wrong password wait on purpose.
constexpr std::chrono::seconds login_limit{60};
constexpr std::chrono::seconds logout_limit{3};

constexpr std::size_t longest_explanation = 500;

/// What went wrong, in the user's words. The reader's own words are for whoever looks into a fault.
CommandError broken(std::string_view description)
{
    if (description == "connection lost" || description.starts_with("io: "))
        return {.description = "the connection dropped", .lost = true};
    base::log_line("imap", description);
    if (description.starts_with("parse: "))
        return {.description = "the mail server sent an answer that Keldora can't make sense of", .garbled = true};
    return {.description = "Keldora couldn't put its question to the mail server"};
}

void ignore(Response&) {}

std::optional<Downloaded> downloaded_in(Fetched fetched)
{
    if (!fetched.uid || !fetched.text)
        return std::nullopt;
    return Downloaded{.uid = *fetched.uid,
                      .text = std::move(*fetched.text),
                      .internal_date = std::move(fetched.internal_date),
                      .size = fetched.size};
}

/// Places count from 1: a message at 0 would stand before the inbox's start.
std::optional<Described> described_in(Fetched fetched)
{
    const auto number = fetched.number.value_or(0);
    if (!fetched.uid || !fetched.internal_date || number == 0)
        return std::nullopt;
    return Described{.uid = *fetched.uid,
                     .internal_date = std::move(*fetched.internal_date),
                     .number = number,
                     .size = fetched.size};
}

/// What the server says with its no, without the code in brackets that is meant for programs.
std::string_view explanation(const Status& status)
{
    auto said = std::string_view{status.text};
    if (said.starts_with('[') && said.find(']') != std::string_view::npos)
        said.remove_prefix(said.find(']') + 1);
    return text::trim(said);
}

CommandResult<> outcome_of(const Status& status)
{
    if (status.word == Status::Word::ok)
        return {};
    const auto said = explanation(status);
    auto description = said.empty()
                           ? std::string{"the mail server said no"}
                           : fmt::format("the mail server said “{}”", text::first_bytes(said, longest_explanation));
    return fail(CommandError{.description = std::move(description), .refused = status.word != Status::Word::other});
}

} // namespace

CommandResult<std::string> quoted(std::string_view argument)
{
    if (argument.find_first_of(std::string_view{"\r\n\0", 3}) != std::string_view::npos)
        return fail(broken("validate: a line break or NUL in an argument"));
    return '"' + text::replace_all(text::replace_all(argument, "\\", "\\\\"), "\"", "\\\"") + '"';
}

connectors::SourceResult<Session> Session::open(const Login& login, std::string_view password,
                                                const connectors::Network& network, const std::stop_token& stop)
{
    auto connection =
        TRY(Connection::open(login, network.trust, base::Deadline{network.clock, connect_limit, stop}.token()));
    Session session{std::move(connection)};

    const auto logged_in =
        session.log_in(login.user, password, base::Deadline{network.clock, login_limit, stop}.token());
    if (logged_in)
        return session;
    if (!logged_in.error().refused)
        return fail(connectors::SourceError::unreachable(login.host));
    return fail(connectors::SourceError::needs_access(
        login.host + " didn't accept the password. Most providers need an app password here."));
}

CommandResult<> Session::log_in(std::string_view user, std::string_view password, const std::stop_token& stop)
{
    TRY(next_response(stop)); // The greeting.
    const auto quoted_user = TRY(quoted(user));
    const auto quoted_password = TRY(quoted(password));
    return run(fmt::format("LOGIN {} {}", quoted_user, quoted_password), ignore, stop);
}

CommandResult<Inbox> Session::examine_inbox(const std::stop_token& stop)
{
    Inbox inbox;
    const auto note_codes = [&](Response& response) {
        if (const auto* const exists = std::get_if<Exists>(&response))
            inbox.messages = exists->count;
        if (const auto* const remark = std::get_if<Status>(&response)) {
            inbox.validity = remark->code("UIDVALIDITY").value_or(inbox.validity);
            if (const auto next_uid = remark->code("UIDNEXT"))
                inbox.next_uid = next_uid;
        }
    };
    TRY(run(R"(EXAMINE "INBOX")", note_codes, stop));
    return inbox;
}

CommandResult<std::vector<Uid>> Session::search(std::string_view query, const std::stop_token& stop)
{
    std::vector<Uid> uids;
    const auto collect = [&](Response& response) {
        if (const auto* const found = std::get_if<Found>(&response))
            uids.insert(uids.end(), found->uids.begin(), found->uids.end());
    };
    TRY(run(fmt::format("UID SEARCH {}", query), collect, stop));
    return uids;
}

CommandResult<std::vector<Downloaded>> Session::fetch(std::span<const Uid> uids, const std::stop_token& stop)
{
    std::vector<Downloaded> answers;
    const auto collect = [&](Response& response) {
        // A server also tells, unasked, of flags that another client has changed.
        if (auto* const fetched = std::get_if<Fetched>(&response))
            if (auto downloaded = downloaded_in(std::move(*fetched)))
                answers.push_back(std::move(*downloaded));
    };
    const auto command = fmt::format("UID FETCH {} (UID INTERNALDATE RFC822.SIZE BODY.PEEK[]<0.{}>)",
                                     fmt::join(uids, ","), most_message_bytes);
    TRY(run(command, collect, stop));
    return answers;
}

CommandResult<std::vector<Described>> Session::describe(std::string_view set, Numbers numbers,
                                                        const std::stop_token& stop)
{
    std::vector<Described> answers;
    const auto collect = [&](Response& response) {
        if (auto* const fetched = std::get_if<Fetched>(&response))
            if (auto described = described_in(std::move(*fetched)))
                answers.push_back(std::move(*described));
    };
    const auto command =
        fmt::format("{}FETCH {} (UID INTERNALDATE RFC822.SIZE)", numbers == Numbers::uids ? "UID " : "", set);
    TRY(run(command, collect, stop));
    std::ranges::stable_sort(answers, {}, &Described::number);
    return answers;
}

void Session::log_out(const Clock& clock, const std::stop_token& stop)
{
    std::ignore = run("LOGOUT", ignore, base::Deadline{clock, logout_limit, stop}.token());
}

CommandResult<> Session::run(std::string_view command, const Listener& listener, const std::stop_token& stop)
{
    const auto tag = fmt::format("A{}", ++commands_sent_);
    TRY(connection_.send(fmt::format("{} {}\r\n", tag, command), stop).map_error(broken));
    for (;;) {
        auto response = TRY(next_response(stop));
        if (const auto* const status = std::get_if<Status>(&response); status && status->tag == tag)
            return outcome_of(*status);
        listener(response);
    }
}

CommandResult<Response> Session::next_response(const std::stop_token& stop)
{
    return reader_.next([&] { return connection_.receive(stop); }).map_error(broken);
}

} // namespace keldora::imap
