/*
 * Runs the IMAP source against servers on this computer: a real Dovecot where the mailbox's
 * behaviour counts, and a scripted one where exact commands or broken answers do. Each fetch
 * builds a new Imap, so what one fetch knows of the one before travels in the cursor that the test
 * hands on. The tests compare the mail returned, the position in the cursor, the commands sent and
 * the error text. Time comes from a manual clock, so timeouts pass when a test advances it.
 */
#include "connectors/imap/imap.hpp"

#include "connectors/imap/inbox_place.hpp"

#include "base/text.hpp"
#include "support/builders.hpp"
#include "support/dovecot.hpp"
#include "support/faulty_link.hpp"
#include "support/local_server.hpp"
#include "support/mail.hpp"
#include "support/manual_clock.hpp"

#include <gmock/gmock.h>

#include <future>

namespace keldora::test {
namespace {

using namespace std::literals;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::StartsWith;

constexpr auto unreachable = "Couldn't reach localhost. Keldora will try again.";

/// The cursor without what it remembers of the mail read.
std::string position_of(const connectors::Cursor& cursor)
{
    // Both entries grow with the mail read; without them a test can compare the whole position as
    // one short string.
    auto place = must(json::parse(cursor.value_or("")));
    for (const auto* const key : {"held", "server"})
        place.erase(key);
    return json::write(place);
}

/// A server that answers each command by the first rule whose key it holds, and otherwise with OK.
/// In an answer "TAG" stands for the command's tag; after one without it the server hangs up.
class ScriptedImap {
public:
    using Rules = std::vector<std::pair<std::string, std::string>>;
    // The one answer without "TAG" after which serve() keeps the connection open, so that the
    // client is left waiting.
    static constexpr auto silence = "";

    ScriptedImap(const Certificate& certificate, Rules rules)
        : rules_{std::move(rules)}, server_{[this](Peer& peer) { serve(peer); }, certificate}
    {}

    [[nodiscard]] std::uint16_t port() const { return server_.port(); }

    [[nodiscard]] std::vector<std::string> commands() const
    {
        // The server's handler may be adding a command while the test looks, hence a copy made
        // under the lock.
        const std::scoped_lock lock{mutex_};
        return commands_;
    }

private:
    void serve(Peer& peer)
    {
        // The loop starts with a made-up line tagged "*", so the greeting takes the same path as
        // an answer: with no rule for it, "TAG OK" goes out as "* OK".
        for (std::optional line = "* greeting"s; line; line = peer.read_line()) {
            const auto tag = line->substr(0, line->find(' '));
            // Commands are kept without their tags, so tests needn't know how the client numbers
            // them. The greeting is no command and is left out. The lock ends with this statement
            // and isn't held while writing to the peer.
            if (const std::scoped_lock lock{mutex_}; tag != "*")
                commands_.push_back(line->substr(tag.size() + 1));

            // The first match wins, so a narrow key has to stand before a wider one: "TEXT" before
            // "SINCE" when a search holds both words.
            const auto rule =
                std::ranges::find_if(rules_, [&](const auto& it) { return text::contains(*line, it.first); });
            const auto answer = rule == rules_.end() ? "TAG OK\r\n" : rule->second;
            peer.write(text::replace_all(answer, "TAG", tag));
            // Returning ends the conversation. A rule such as "* BYE" thus plays a server that
            // breaks off before it has completed the command.
            if (answer != silence && !text::contains(answer, "TAG"))
                return;
        }
    }

    Rules rules_;
    mutable std::mutex mutex_;
    std::vector<std::string> commands_;
    // Declared last, so that it is built after the rules, the mutex and the list that its handler
    // uses, and destroyed before them.
    LocalServer server_;
};

// What the tests share: a certificate authority that the network trusts, a clock moved by hand,
// and the stored password under "key", which fetch() names when it builds the source.
class ImapSource : public testing::Test {
protected:
    ImapSource() { must(secrets.set("key", Dovecot::password, {})); }

    connectors::SourceResult<connectors::Batch> fetch(std::uint16_t port, const connectors::Cursor& cursor = {},
                                                      Reach reach = Reach::trials)
    {
        // Nothing of the source outlives the call. A test that wants to go on from an earlier
        // fetch has to pass that fetch's cursor.
        return imap::Imap{{"localhost", port, "ada"}, "key", secrets, network, 1}.fetch(cursor, reach);
    }

    std::string check(std::uint16_t port, std::string_view password = "secret", std::string host = "localhost")
    {
        // A login that succeeds gives the text "no error", so success and failure are compared in
        // the same way.
        return error_of(imap::check_login({std::move(host), port, "ada"}, password, network, {}));
    }

    void deliver(Dovecot& server, std::string_view subject, int days_ago)
    {
        // The same moment goes into the message and into the server's record of its arrival.
        const auto arrived = clock.utc_now() - Days{days_ago};
        server.deliver(raw_mail(subject, arrived), arrived);
    }

    /// What a fetch ends with when time passes once `is_waiting`.
    std::string fetch_in_vain(std::uint16_t port, const std::function<bool()>& is_waiting)
    {
        // The fetch blocks, so it runs on a thread of its own while this one moves the clock. Time
        // may pass only once `is_waiting` holds, or the fetch could time out at an earlier step
        // than the one under test.
        auto outcome = std::async(std::launch::async, [&] { return error_of(fetch(port)); });
        EXPECT_TRUE(eventually(is_waiting));
        // One jump isn't enough: a wait that begins after it would count from the new time. The
        // clock therefore moves on by ten seconds until the fetch has ended.
        EXPECT_TRUE(eventually([&] {
            clock.advance(10s);
            return outcome.wait_for(0s) == std::future_status::ready;
        }));
        return outcome.get();
    }

    // The order of these members matters: the authority must exist before it issues the
    // certificate, and both it and the clock before the network that is built from them.
    TestAuthority authority;
    Certificate certificate = authority.issue();
    // Dovecot takes a file from the future for one of today.
    ManualClock clock{utc("2024-03-15 10:00:00")};
    // Takes the manual clock, which lets fetch_in_vain() bring about a timeout without waiting for
    // it.
    connectors::Network network{clock, connectors::Trust{authority.file()}};
    connectors::MemorySecrets secrets;
};

TEST_F(ImapSource, ReadsLikelyOldMailThenAllNewMailAndMarksNothingAsSeen)
{
    // The messages get UIDs 1 to 4. A first fetch for trials takes just the third: the first is
    // older than the 90 days searched, and the other two hold none of the words looked for.
    Dovecot server{certificate};
    deliver(server, "Trial long ago", 100);
    deliver(server, "Your receipt", 30);
    deliver(server, "Your trial", 20);
    deliver(server, "Lunch", 10);

    const auto first = must(fetch(server.port()));
    EXPECT_THAT(subjects_of(first.messages), ElementsAre("Your trial"));
    EXPECT_THAT(first.messages.at(0).id, testing::MatchesRegex("imap:[0-9a-f]{16}"));
    // The place is the end of the inbox, UID 4, not the last message read, UID 3. Otherwise
    // "Lunch" would count as new next time.
    EXPECT_EQ(position_of(first.cursor), R"({"validity":4,"uid":4})");
    EXPECT_THAT(must(fetch(server.port(), first.cursor)).messages, IsEmpty());

    // Holds no word of the search, but comes after the cursor and so is read. Its body is larger
    // than the 131072 bytes asked for per message, and must still give a usable mail.
    server.deliver("From: a@b.example\nSubject: Dinner\n\n" + std::string(200'000, 'x'), clock.utc_now() - 1h);
    const auto second = must(fetch(server.port(), first.cursor));
    EXPECT_THAT(subjects_of(second.messages), ElementsAre("Dinner"));
    EXPECT_EQ(second.messages.at(0).received, clock.utc_now() - 1h);

    // A place kept from before the inbox could be followed through a renumbering starts over.
    server.set_uid_validity(9);
    // The cursor has no "held" entry to match messages by, so the search for likely mail runs
    // again. Reach::subscriptions goes back further and takes receipts too, which brings in the
    // first two messages; "Dinner" matches nothing and stays out.
    const auto anew = must(fetch(server.port(), R"({"validity":4,"uid":5})", Reach::subscriptions));
    EXPECT_THAT(subjects_of(anew.messages), ElementsAre("Trial long ago", "Your receipt", "Your trial"));
    EXPECT_EQ(position_of(anew.cursor), R"({"validity":9,"uid":5})");
    EXPECT_FALSE(server.has_seen_mail());
}

TEST_F(ImapSource, FollowsAnInboxNumberedAnewWithoutReadingAnythingTwiceOrSkippingAny)
{
    Dovecot server{certificate};
    const auto arrive = [&](std::string_view subject, Duration ago, bool with_id) {
        const auto raw = raw_mail(subject, clock.utc_now() - ago);
        server.deliver(
            with_id ? fmt::format("Message-ID: <{}@shop.example>\n{}", text::replace_all(subject, " ", "-"), raw) : raw,
            clock.utc_now() - ago);
    };
    arrive("Trial ends", Days{20}, true);
    arrive("Lunch", Days{10}, true);
    arrive("Your trial", 3h, false);
    const auto first = must(fetch(server.port()));
    ASSERT_THAT(subjects_of(first.messages), ElementsAre("Trial ends", "Your trial"));
    arrive("Dinner", 2h, false);
    const auto second = must(fetch(server.port(), first.cursor));
    ASSERT_THAT(subjects_of(second.messages), ElementsAre("Dinner"));

    // As a server does that saves its numbers only for clients that may change the mailbox.
    server.set_uid_validity(9);
    // These two arrive under the new numbering before the next fetch, which has to tell them from
    // the four messages known under the old one.
    arrive("Tea", 1h, true);
    arrive("Coffee", 30min, false);
    const auto renumbered = must(fetch(server.port(), second.cursor));
    EXPECT_THAT(subjects_of(renumbered.messages), ElementsAre("Tea", "Coffee"));
    // Six messages are there by now, and the place has moved to the new validity and its last UID.
    EXPECT_EQ(position_of(renumbered.cursor), R"({"validity":9,"uid":6})");
    EXPECT_THAT(must(fetch(server.port(), renumbered.cursor)).messages, IsEmpty());

    // A second renumbering, with nothing new. It works only if the fetch before carried its
    // knowledge of the inbox over into the cursor it returned.
    server.set_uid_validity(10);
    const auto again = must(fetch(server.port(), renumbered.cursor));
    EXPECT_THAT(again.messages, IsEmpty());
    // A mail without a Message-ID is known by the same id under every numbering.
    const auto anew = must(fetch(server.port()));
    ASSERT_THAT(subjects_of(anew.messages), ElementsAre("Trial ends", "Your trial"));
    EXPECT_EQ(anew.messages.at(1).id, first.messages.at(1).id);
}

// Earlier versions followed a renumbered inbox by marks of their own, which the place that they wrote still holds.
TEST_F(ImapSource, GoesOnFromAPlaceThatAnEarlierVersionWrote)
{
    Dovecot server{certificate};
    server.deliver(raw_mail("Trial ends", clock.utc_now() - Days{3}), clock.utc_now() - Days{3});
    const auto first = must(fetch(server.port()));
    ASSERT_THAT(subjects_of(first.messages), ElementsAre("Trial ends"));
    auto earlier = must(json::parse(first.cursor.value_or("")));
    // The inbox keeps its validity here, so the UID alone is enough to go on from. The keys added
    // below must neither make the place unreadable nor start it over; starting over would return
    // "Trial ends" a second time.
    earlier.erase("held");
    earlier["mark"] = 1'798'000'000;
    earlier["last"] = "<trial@shop.example>";
    earlier["window"] = "1-Dec-2026";
    earlier["read"] = Json::array({Json::array({1'798'000'000, "a1b2"})});

    server.deliver(raw_mail("Your trial", clock.utc_now() - 1h), clock.utc_now() - 1h);
    const auto next = must(fetch(server.port(), json::write(earlier)));
    EXPECT_THAT(subjects_of(next.messages), ElementsAre("Your trial"));
}

TEST_F(ImapSource, FindsWhatIsStillToReadInAnInboxNumberedAnewByTheArrivalAndSizeOfItsMessages)
{
    // Three messages were held, the last of them still to read; now their UIDs are 7 to 9.
    const auto described = [](int hour, int ahead = 0) {
        // Message 1 becomes UID 7 with size 300, message 3 UID 9 with size 302. `hour` shifts all
        // the arrivals, and `ahead` moves the sequence numbers up to make room for a message in
        // front.
        std::string answer;
        for (int day = 1; day <= 3; ++day)
            answer += fmt::format("* {} FETCH (UID {} INTERNALDATE \"0{}-Mar-2024 {}:00:00 +0000\" RFC822.SIZE {})\r\n",
                                  day + ahead, day + 6, day, hour, day + 299);
        return answer + "TAG OK\r\n";
    };
    imap::Place held{.validity = 4, .uid = 3, .waiting = {3}, .inventory = imap::Inventory{}};
    // The inventory keeps the arrival in seconds and just the low byte of the size: 300 is stored
    // as 44, since 300 - 256 = 44. The third entry is pending, in step with `waiting` above.
    for (const auto& [day, size, pending] :
         {std::tuple{"2024-03-01", 300, false}, {"2024-03-02", 301, false}, {"2024-03-03", 302, true}})
        held.inventory->held.push_back(
            {{unix_seconds(utc(fmt::format("{} 10:00:00", day))), static_cast<std::uint8_t>(size)}, pending});
    const auto examine = ScriptedImap::Rules::value_type{"EXAMINE", "* 3 EXISTS\r\n* OK [UIDVALIDITY 5]\r\nTAG OK\r\n"};

    // All three messages match by arrival and size, so no search is needed. The pending one, once
    // UID 3, is found again as UID 9 and is the only one downloaded.
    const ScriptedImap same{certificate, {examine, {"FETCH 1:3 (", described(10)}}};
    EXPECT_EQ(position_of(must(fetch(same.port(), held.serialize())).cursor), R"({"validity":5,"uid":9})");
    EXPECT_THAT(same.commands(),
                ElementsAre(StartsWith("LOGIN"), R"(EXAMINE "INBOX")", "FETCH 1:3 (UID INTERNALDATE RFC822.SIZE)",
                            "UID FETCH 9 (UID INTERNALDATE RFC822.SIZE BODY.PEEK[]<0.131072>)", "LOGOUT"));

    // A message that has come in anywhere is read, and the rest is known as before.
    const auto restored =
        "* 1 FETCH (UID 6 INTERNALDATE \"15-Jan-2024 10:00:00 +0000\" RFC822.SIZE 9)\r\n" + described(10, 1);
    // The added message has the lowest UID and the oldest arrival, so neither a higher number nor
    // a later date gives it away; it is new because nothing held matches it. UID 9 is fetched
    // along with it as the one still pending.
    const ScriptedImap moved{certificate,
                             {{"EXAMINE", "* 4 EXISTS\r\n* OK [UIDVALIDITY 6]\r\nTAG OK\r\n"},
                              {"FETCH 1:4 (", restored},
                              {"FETCH 1:* (", restored}}};
    must(fetch(moved.port(), held.serialize()));
    EXPECT_THAT(moved.commands(),
                testing::Contains("UID FETCH 6,9 (UID INTERNALDATE RFC822.SIZE BODY.PEEK[]<0.131072>)"));

    // Nothing held is there any more: a server that gives its mail new arrivals with new numbers.
    const ScriptedImap other{certificate,
                             {examine,
                              {"FETCH 1:3 (", described(11)},
                              {"FETCH 1:* (", described(11)},
                              {"UID SEARCH", "* SEARCH 7 8 9\r\nTAG OK\r\n"}}};
    // Every arrival is now an hour off, so no message matches what was held. The fetch falls back
    // on the search by words, as for an inbox seen for the first time.
    must(fetch(other.port(), held.serialize()));
    EXPECT_THAT(other.commands(), testing::Contains(testing::HasSubstr("OR TEXT")));
    EXPECT_THAT(other.commands(),
                testing::Contains("UID FETCH 7,8,9 (UID INTERNALDATE RFC822.SIZE BODY.PEEK[]<0.131072>)"));
}

TEST_F(ImapSource, WorksOffABacklogFiftyAtATime)
{
    Dovecot server{certificate};
    for (int i = 0; i < 52; ++i)
        deliver(server, "Trial", 1);

    const auto first = must(fetch(server.port()));
    EXPECT_EQ(first.messages.size(), 50);
    // The place already stands at the end of the inbox, UID 52. What the batch of fifty left over
    // is listed under "waiting", or it would be skipped.
    EXPECT_EQ(position_of(first.cursor), R"({"validity":4,"uid":52,"waiting":[51,52]})");
    EXPECT_TRUE(first.more);

    // A place may also be written as an array of validity, UID and waiting UIDs. No message has
    // UID 60; it is dropped without an error and doesn't keep `more` true.
    const auto second = must(fetch(server.port(), "[4,52,[51,52,60]]"));
    EXPECT_EQ(second.messages.size(), 2);
    EXPECT_FALSE(second.more);
}

TEST_F(ImapSource, KnowsMailToTheLoginsAddressFromMailPassedOnToIt)
{
    Dovecot server{certificate};
    // Fetching the empty inbox first makes both messages count as new, so they are read although
    // they hold no word of the search.
    const auto start = must(fetch(server.port()));
    const auto arrived = clock.utc_now() - 1h;
    // The address is the login's name at the host, ada@localhost. Capitals and the "+trials" part
    // make no difference to the match.
    server.deliver("From: news@shop.example\nTo: Ada <ADA+trials@localhost>\nSubject: Hers\n\nHi", arrived);
    // Delivered-To names the owner, but the To line names somebody else, and that decides.
    server.deliver("Delivered-To: ada@localhost\nFrom: news@shop.example\nTo: bob@shop.example\nSubject: Bob's\n\nHi",
                   arrived);

    const auto batch = must(fetch(server.port(), start.cursor));
    ASSERT_THAT(subjects_of(batch.messages), ElementsAre("Hers", "Bob's"));
    EXPECT_TRUE(batch.messages[0].to_owner);
    EXPECT_FALSE(batch.messages[1].to_owner);
}

TEST_F(ImapSource, LearnsTheServerOfAHostThatNoTableKnowsFromTheInboxsOwnMail)
{
    Dovecot server{certificate};
    // The senders rotate through twelve shops, so that the results come from many domains and have
    // just the mail server's name in common.
    const auto deliver_some = [&](int from, int count) {
        for (int n = from; n < from + count; ++n)
            server.deliver(fmt::format("Authentication-Results: mail.home.example; dkim=pass header.d=shop{0}.example\n"
                                       "From: news@shop{0}.example\nTo: ada@localhost\nSubject: Your trial {1}\n\nHi",
                                       n % 12, n),
                           clock.utc_now() - 1h);
    };
    deliver_some(0, 10);
    const auto first = must(fetch(server.port()));
    ASSERT_EQ(first.messages.size(), 10);
    EXPECT_TRUE(first.messages.back().authentication.empty()) << "too little mail to tell";

    // Numbering goes on at 10, so the last message is number 34, and 34 % 12 = 10 makes its sender
    // shop10.
    deliver_some(10, 25);
    const auto second = must(fetch(server.port(), first.cursor));
    ASSERT_EQ(second.messages.size(), 25);
    EXPECT_EQ(second.messages.back().authentication,
              std::vector<std::string>{"mail.home.example; dkim=pass header.d=shop10.example"});
    // The count runs across fetches, 10 + 25 = 35, because the cursor carries it.
    EXPECT_EQ(must(json::parse(second.cursor.value_or(""))).at("server").at("mails"), 35);
}

TEST_F(ImapSource, AsksForThePasswordOnlyWhenItIsWrongOrMissing)
{
    const Dovecot server{certificate};
    EXPECT_EQ(check(server.port(), Dovecot::password, "127.0.0.1"), "no error");
    // Nobody listens on this port. That must read as a server out of reach, not as a wrong
    // password.
    EXPECT_EQ(check(free_port()), unreachable);

    must(secrets.set("key", "wrong", {}));
    EXPECT_EQ(fetch(server.port()).error(),
              connectors::SourceError::needs_access(
                  "localhost didn't accept the password. Most providers need an app password here."));
    // With no stored password the user is asked to enter it, in other words than when the server
    // has turned one down.
    must(secrets.remove("key", {}));
    EXPECT_EQ(fetch(server.port()).error(), connectors::SourceError::needs_access("Enter the password for ada again."));
}

TEST_F(ImapSource, GivesThePasswordToNoServerThatIsNotProven)
{
    const auto insecure = [](auto port) {
        return StartsWith(fmt::format("localhost has no secure connection on port {}: ", port));
    };
    // Its certificates are well formed, but the network trusts the fixture's authority alone.
    TestAuthority stranger;
    const std::pair<Certificate, std::string_view> faults[] = {
        {authority.issue("DNS:elsewhere.example"),
         "localhost's certificate is for another server. Check the server's name."},
        {stranger.issue(), "localhost's certificate comes from an authority that this computer doesn't trust."},
        {authority.issue_expired(), "localhost's certificate has expired."},
    };
    for (const auto& [bad, expected] : faults) {
        const ScriptedImap server{bad, {}};
        EXPECT_EQ(check(server.port()), expected);
        // An empty list shows that the connection ended before LOGIN, the command that carries the
        // password.
        EXPECT_THAT(server.commands(), IsEmpty());
    }

    // Greets in the clear like a server without TLS, then reads whatever the client sends until it
    // hangs up, to make sure that the password isn't in it.
    const LocalServer plain{[](Peer& peer) {
        peer.write("* OK IMAP without TLS\r\n");
        EXPECT_FALSE(text::contains(peer.read_to_end(), "secret"));
    }};
    EXPECT_THAT(check(plain.port()), insecure(plain.port()));
    for (const auto& host : {""s, "mail server"s, "a..b"s, "1.2.3"s, "127.0.0.1\0x"s})
        EXPECT_EQ(check(plain.port(), "secret", host), "“" + host + "” isn't a server name.");
}

TEST_F(ImapSource, LetsNoPasswordSmuggleACommand)
{
    const ScriptedImap server{certificate, {}};
    // A line break would end the LOGIN line, and the server would take what follows for a command
    // of its own: the first password would show up in commands() as "DELETE INBOX". Such passwords
    // can't be sent as a quoted string, so no command goes out at all.
    for (const auto& password : {"x\"\r\nA9 DELETE INBOX"s, "x\ny"s, "x\0y"s})
        EXPECT_EQ(check(server.port(), password), unreachable);
    EXPECT_THAT(server.commands(), IsEmpty());
}

TEST_F(ImapSource, GivesNoCursorWhenTheServerFailsHalfWay)
{
    const auto garbled = "The inbox couldn't be read: the mail server sent an answer that Keldora can't make sense of";
    // An answer without "TAG" also cuts the connection, so the "TEXT" case breaks off inside a
    // line and the {99} case inside a literal of which seven bytes have come. The long answer is
    // 33 MiB without a line end.
    const std::pair<ScriptedImap::Rules::value_type, std::string_view> cases[] = {
        {{"LOGIN", "* BYE\r\n"}, unreachable},
        {{"EXAMINE", "TAG NO [INUSE] locked\r\n"}, "The inbox couldn't be read: the mail server said “locked”"},
        // A server's answer that makes no sense, and one far longer than any mail, are told in the user's words.
        {{"EXAMINE", "* 1 FETCH UID\r\nTAG OK\r\n"}, garbled},
        {{"EXAMINE", "* OK " + std::string(33 << 20, 'x') + "\r\nTAG OK\r\n"}, garbled},
        {{"SEARCH", "TAG BAD what\r\n"}, "The mail server refused the search."},
        {{"TEXT", "* SEARCH 1"}, "Couldn't reach the mail server. Keldora will try again."},
        {{"FETCH", "* 1 FETCH (UID 1 BODY[] {99}\r\nFrom: a"},
         "Couldn't reach the mail server. Keldora will try again."},
        {{"EXAMINE", "* OK [UIDVALIDITY 4]\r\n"}, "Couldn't reach the mail server. Keldora will try again."},
        {{"FETCH", "TAG NO\r\n"}, "The inbox couldn't be read: the mail server said no"},
    };
    for (const auto& [rule, expected] : cases) {
        // The rule under test stands first and so wins over the general search answer, which just
        // serves to bring the other cases as far as the download.
        const ScriptedImap server{certificate, {rule, {"SEARCH", "* SEARCH 1 2\r\nTAG OK\r\n"}}};
        EXPECT_EQ(error_of(fetch(server.port())), expected);
    }

    const ScriptedImap server{certificate, {{"EXAMINE", "TAG BAD no inbox\r\n"}}};
    EXPECT_EQ(check(server.port()), "The inbox couldn't be opened: the mail server said “no inbox”");
    // The login is ended properly even though the inbox couldn't be opened.
    EXPECT_EQ(server.commands().back(), "LOGOUT");
}

TEST_F(ImapSource, KeepsItsPlaceOnALinkThatDropsAndWorksOffABacklogOnOneThatCrawls)
{
    Dovecot server{certificate};
    for (int i = 0; i < 8; ++i)
        server.deliver(raw_mail("Trial " + std::to_string(i), clock.utc_now() - 1h, std::string(20'000, 'x')),
                       clock.utc_now() - 1h);
    // Does what fetch() does, but connects to the link's port. The host is still localhost, so the
    // server's certificate holds.
    const auto through = [&](const FaultyLink& link, const connectors::Cursor& cursor) {
        return imap::Imap{{"localhost", link.port(), "ada"}, "key", secrets, network, 1}.fetch(cursor, Reach::trials);
    };
    // Far more than a login and a search take, and far less than eight messages.
    constexpr std::size_t before_the_mail = 40'000;

    const FaultyLink dropping{server.port(), FaultyLink::Fault::drop, before_the_mail};
    const auto dropped = through(dropping, {});
    ASSERT_TRUE(dropping.has_gone_bad());
    EXPECT_EQ(dropped.error(), connectors::SourceError::unreachable("the mail server"));
    // Cut inside the handshake: before the server's first byte, in its hello, in its certificate.
    for (const std::size_t sound : {0, 1, 60, 200, 700, 1'200, 2'000}) {
        const FaultyLink cut{server.port(), FaultyLink::Fault::drop, sound};
        const auto outcome = through(cut, {});
        ASSERT_TRUE(cut.has_gone_bad()) << sound;
        EXPECT_EQ(outcome.error().kind, connectors::SourceError::Kind::unreachable)
            << sound << ": " << error_of(outcome);
        EXPECT_EQ(outcome.error().cursor, std::nullopt) << sound;
    }

    const FaultyLink crawling{server.port(), FaultyLink::Fault::trickle, before_the_mail};
    auto slow = std::async(std::launch::async, [&] { return through(crawling, {}); });
    // The clock stands still until the link has begun to crawl. Moved earlier, it could make the
    // login or the search time out, and then there would be no list of waiting mail to check.
    ASSERT_TRUE(eventually([&] { return crawling.has_gone_bad(); }));
    EXPECT_TRUE(eventually([&] {
        clock.advance(10s);
        return slow.wait_for(0s) == std::future_status::ready;
    }));
    const auto timed_out = slow.get();
    ASSERT_FALSE(timed_out);
    EXPECT_EQ(error_of(timed_out), unreachable);
    // A timeout does return a cursor: all eight messages are still waiting, and the batch is down
    // to four, so that the next try asks for less.
    EXPECT_EQ(position_of(timed_out.error().cursor), R"({"validity":4,"uid":8,"waiting":[1,2,3,4,5,6,7,8],"batch":4})");

    const auto smaller = must(fetch(server.port(), timed_out.error().cursor));
    EXPECT_EQ(smaller.messages.size(), 4);
    EXPECT_EQ(position_of(smaller.cursor), R"({"validity":4,"uid":8,"waiting":[5,6,7,8],"batch":4})");
    // Once nothing is waiting the smaller batch size is forgotten too.
    EXPECT_EQ(position_of(must(fetch(server.port(), smaller.cursor)).cursor), R"({"validity":4,"uid":8})");
}

TEST_F(ImapSource, PassesOverTheOneMessageThatTheServerDescribesBadlyAndReadsTheRest)
{
    const auto answer = [&](int uid) {
        const auto raw = raw_mail("Your trial", clock.utc_now());
        return fmt::format("* {0} FETCH (UID {0} BODY[] {{{1}}}\r\n{2})\r\nTAG OK\r\n", uid, raw.size(), raw);
    };
    // Message 2 spoils every batch that holds it.
    const ScriptedImap server{certificate,
                              {{"SEARCH", "* SEARCH 1 2 3\r\nTAG OK\r\n"},
                               {"FETCH 1 ", answer(1)},
                               {"FETCH 3 ", answer(3)},
                               {"FETCH", "* 2 FETCH UID 2\r\nTAG OK\r\n"}}};
    std::vector<connectors::SourceError> errors;
    std::size_t read = 0;
    connectors::Cursor cursor;
    // Goes on as a caller would, taking the next cursor from the batch or from the error,
    // whichever came back.
    for (int scan = 0; scan < 3; ++scan) {
        auto batch = fetch(server.port(), cursor);
        if (batch) {
            read += batch->messages.size();
            cursor = batch->cursor;
        } else {
            errors.push_back(batch.error());
            cursor = batch.error().cursor;
        }
    }
    // Found within one fetch, which says what it passed over and goes on from there.
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(error_text(errors[0]), "The mail server sent a message that Keldora couldn't read, so it has been "
                                     "passed over (its number in the inbox is 2).");
    EXPECT_TRUE(errors[0].note);
    EXPECT_EQ(read, 2);
    // The scripted server names no UIDVALIDITY, which the place records as 0. The place is past
    // message 2, so it won't be asked for again.
    EXPECT_EQ(position_of(cursor), R"({"validity":0,"uid":3})");
}

TEST_F(ImapSource, CopesWithWhatServersLack)
{
    // With the search by words refused, everything since the date is taken. The answer "9 7 9" is
    // put in order and rid of its double, hence "7,9".
    const ScriptedImap no_text{certificate, {{"TEXT", "TAG NO\r\n"}, {"SINCE", "* SEARCH 9 7 9\r\nTAG OK\r\n"}}};
    EXPECT_EQ(position_of(must(fetch(no_text.port())).cursor), R"({"validity":0,"uid":9})");
    // 16-Dec-2023 is 90 days before the fixture's clock, with 29 days in February. The quote and
    // the backslash in the password must each be escaped, or the quoted string would end early.
    EXPECT_THAT(no_text.commands(),
                ElementsAre(R"(LOGIN "ada" "s3cret\"imap\\pass")", R"(EXAMINE "INBOX")", "UID SEARCH SINCE 16-Dec-2023",
                            StartsWith(R"(UID SEARCH SINCE 16-Dec-2023 OR TEXT "trial" OR TEXT "prueba" )"),
                            "UID FETCH 7,9 (UID INTERNALDATE RFC822.SIZE BODY.PEEK[]<0.131072>)", "LOGOUT"));

    // 11 arrived between the two searches; taking it now would skip 10, which matched no word.
    const ScriptedImap arriving{certificate,
                                {{"TEXT", "* SEARCH 7 11\r\nTAG OK\r\n"}, {"SINCE", "* SEARCH 7 9\r\nTAG OK\r\n"}}};
    // The first search sets the place at 9, so 10 and 11 both count as new in the next fetch.
    EXPECT_EQ(position_of(must(fetch(arriving.port())).cursor), R"({"validity":0,"uid":9})");
    EXPECT_THAT(arriving.commands(),
                testing::Contains("UID FETCH 7 (UID INTERNALDATE RFC822.SIZE BODY.PEEK[]<0.131072>)"));

    const ScriptedImap no_mail{certificate, {{"EXAMINE", "* OK [UIDNEXT 13]\r\nTAG OK\r\n"}}};
    // An inbox without mail still has a place: one below the announced next UID, 13 - 1 = 12. A
    // cursor that can't be parsed is treated like none.
    EXPECT_EQ(position_of(must(fetch(no_mail.port(), "damaged")).cursor), R"({"validity":0,"uid":12})");
    // This is the largest 32-bit UID. One more would wrap round to 0, so the search starts at the
    // number itself.
    must(fetch(no_mail.port(), "[0,4294967295]"));
    EXPECT_THAT(no_mail.commands(), testing::Contains("UID SEARCH UID 4294967295:*"));
}

TEST_F(ImapSource, ReadsOnceTheMailThatTheServerDescribesWithoutItsNumberArrivalOrPlace)
{
    const auto raw = raw_mail("Your trial", clock.utc_now());
    const auto downloaded = fmt::format("* 1 FETCH (UID 3 BODY[] {{{}}}\r\n{})\r\nTAG OK\r\n", raw.size(), raw);
    // One description each with the sequence number 0, without the UID and without the arrival.
    // None can be matched to a message in full, yet the mail must be neither lost nor read twice.
    const std::string_view descriptions[] = {
        R"(* 0 FETCH (UID 3 INTERNALDATE "14-Mar-2024 10:00:00 +0000" RFC822.SIZE 9))",
        R"(* 1 FETCH (INTERNALDATE "14-Mar-2024 10:00:00 +0000" RFC822.SIZE 9))",
        R"(* 1 FETCH (UID 3 RFC822.SIZE 9))",
    };
    for (const auto description : descriptions) {
        // "UID FETCH 3 " has to come before "FETCH": the download then gets the whole message,
        // while any other FETCH gets the poor description.
        const ScriptedImap server{certificate,
                                  {{"EXAMINE", "* 1 EXISTS\r\n* OK [UIDVALIDITY 5]\r\nTAG OK\r\n"},
                                   {"SEARCH", "* SEARCH 3\r\nTAG OK\r\n"},
                                   {"UID FETCH 3 ", downloaded},
                                   {"FETCH", fmt::format("{}\r\nTAG OK\r\n", description)}}};
        const auto first = must(fetch(server.port()));
        EXPECT_THAT(subjects_of(first.messages), ElementsAre("Your trial")) << description;
        const auto second = must(fetch(server.port(), first.cursor));
        EXPECT_THAT(subjects_of(second.messages), IsEmpty()) << description;
        // An unchanged cursor shows that fetching again settles nothing new and that the place is
        // stable.
        EXPECT_EQ(second.cursor, first.cursor) << description;
    }
}

TEST_F(ImapSource, NeverWaitsForEverForASilentServer)
{
    // Set by the server's handler and read by the waiting test, hence atomic.
    std::atomic<bool> connected = false;
    const auto listen_only = [&](Peer& peer) {
        connected = true;
        peer.read_to_end();
    };
    // Without a certificate the client gets no reply to its TLS handshake; with one the handshake
    // succeeds and the greeting fails to come. Both waits need a time limit.
    for (const auto& tls : {std::optional<Certificate>{}, std::optional{certificate}}) {
        connected = false;
        const LocalServer server{listen_only, tls};
        EXPECT_EQ(fetch_in_vain(server.port(), [&] { return connected.load(); }), unreachable);
    }

    // The count is the number of commands received once the silent one has arrived: LOGIN is the
    // first, and SEARCH the third after LOGIN and EXAMINE. LOGOUT is silent too, so saying goodbye
    // mustn't hang either.
    for (const auto& [command, count] : {std::pair{"LOGIN", 1U}, {"SEARCH", 3U}}) {
        const ScriptedImap server{certificate, {{command, ScriptedImap::silence}, {"LOGOUT", ScriptedImap::silence}}};
        EXPECT_EQ(fetch_in_vain(server.port(), [&] { return server.commands().size() == count; }), unreachable);
    }
}

} // namespace
} // namespace keldora::test
