#include "connectors/imap/imap.hpp"

#include "support/builders.hpp"
#include "support/courier.hpp"
#include "support/dovecot.hpp"
#include "support/mail.hpp"
#include "support/manual_clock.hpp"

#include <fmt/ranges.h>
#include <gmock/gmock.h>

#include <numeric>

#include <functional>
#include <map>
#include <ostream>

namespace keldora::test {
namespace {

using testing::Each;
using testing::HasSubstr;
using testing::Not;

/// How often each mail that should have been read was read.
struct Tally {
    int in = 0;
    int once = 0;
    int twice = 0; ///< Or more often.
    int missed = 0;

    bool operator==(const Tally&) const = default;

    friend std::ostream& operator<<(std::ostream& out, const Tally& tally)
    {
        return out << "in " << tally.in << ", read once " << tally.once << ", twice " << tally.twice << ", missed "
                   << tally.missed;
    }
};

/// Every one of `count` mails read once.
Tally all_once(int count)
{
    return {count, count, 0, 0};
}

Tally tally_of(const std::vector<std::string>& wanted, const std::vector<std::string>& read)
{
    std::map<std::string, int> times;
    for (const auto& id : read)
        ++times[id];
    Tally tally{.in = static_cast<int>(wanted.size())};
    for (const auto& id : wanted) {
        const int count = times.contains(id) ? times.at(id) : 0;
        (count == 0 ? tally.missed : count == 1 ? tally.once : tally.twice) += 1;
    }
    return tally;
}

/// Reads an inbox on a server that numbers its mail anew at times: the first scan and those after it,
/// as many as it takes for a scan to find nothing.
class ReadingThroughRenumberings : public testing::Test {
protected:
    ReadingThroughRenumberings() { must(secrets.set("key", Dovecot::password, {})); }

    /// The subjects of all mail read, in order; each mail has a subject of its own. `between` runs before
    /// each page but the first.
    std::vector<std::string> read_all(std::uint16_t port, const std::function<void()>& between = [] {})
    {
        std::vector<std::string> read;
        for (int page = 0; page < 100; ++page) {
            if (page > 0)
                between();
            const auto batch = must(imap::Imap{{"localhost", port, "ada"}, "key", secrets, network, 1, most_held}.fetch(
                cursor, Reach::trials));
            for (const auto& message : batch.messages)
                read.push_back(message.subject);
            cursor = batch.cursor;
            if (!batch.more && batch.messages.empty())
                return read;
        }
        ADD_FAILURE() << "the inbox never ran dry";
        return read;
    }

    /// A mail that arrived `ago`, named by `id`; it has no Message-ID when that begins with "none". Gives
    /// its subject.
    template <class Server>
    std::string arrive(Server& server, const std::string& id, std::string_view subject, Duration ago)
    {
        const auto arrived = clock.utc_now() - ago;
        auto raw = raw_mail(fmt::format("{} ({})", subject, id), arrived);
        if (!id.starts_with("none"))
            raw = fmt::format("Message-ID: <{}@shop.example>\n{}", id, raw);
        server.deliver(raw, arrived);
        return fmt::format("{} ({})", subject, id);
    }

    /// `count` trial mails spread over two months up to two days ago, and as many that no word of a first run
    /// finds, in between. Gives the subjects of those that a first run should read. `id_of` names the trial of
    /// each place.
    template <class Server>
    std::vector<std::string> fill(Server& server, int count, const std::function<std::string(int)>& id_of = default_id)
    {
        std::vector<std::string> wanted;
        for (int i = 0; i < count; ++i) {
            const Duration ago = Days{2} + std::chrono::hours{58 * 24} * (count - i) / count;
            wanted.push_back(arrive(server, id_of(i), fmt::format("Your trial {}", i), ago));
            arrive(server, fmt::format("lunch-{}", i), "Lunch", ago - std::chrono::minutes{1});
        }
        return wanted;
    }

    /// Some are known only by their headers and their arrival.
    static std::string default_id(int place)
    {
        return fmt::format("{}trial-{}", place % 10 == 0 ? "none-" : "", place);
    }

    TestAuthority authority;
    Certificate certificate = authority.issue();
    ManualClock clock{utc("2024-03-15 10:00:00")};
    connectors::Network network{clock, connectors::Trust{authority.file()}};
    connectors::MemorySecrets secrets;
    connectors::Cursor cursor;
    std::size_t most_held = imap::most_held;
};

TEST_F(ReadingThroughRenumberings, ABacklogNumberedAnewBetweenPagesIsReadWholeAndOnce)
{
    // Restored from a backup before every page, or having lost the file of its numbers after the first.
    for (const bool every_page : {true, false}) {
        Dovecot server{certificate};
        cursor.reset();
        const auto wanted = fill(server, 130);
        int pages = 1;
        const auto read = read_all(server.port(), [&] {
            if (every_page)
                server.set_uid_validity(10 + pages);
            else if (pages == 1)
                server.forget_uids();
            ++pages;
        });
        EXPECT_EQ(tally_of(wanted, read), all_once(130)) << every_page;
        EXPECT_EQ(read.size(), wanted.size()) << every_page;
        EXPECT_GT(pages, 3);
    }
}

TEST_F(ReadingThroughRenumberings, MailCopiedBackAfterARenumberingIsReadOnceWhateverItsDate)
{
    Dovecot server{certificate};
    std::vector<std::string> wanted = {arrive(server, "trial-old", "Your trial", Days{20})};
    arrive(server, "lunch-old", "Lunch", Days{10});
    EXPECT_EQ(tally_of(wanted, read_all(server.port())), all_once(1));

    wanted = {arrive(server, "dinner", "Dinner", std::chrono::hours{2})};
    auto read = read_all(server.port());
    server.forget_uids();
    // Moved back from another folder: an old mail, new to the inbox.
    wanted.push_back(arrive(server, "restored", "Your trial ended", Days{40}));
    wanted.push_back(arrive(server, "tea", "Tea", std::chrono::hours{1}));
    const auto after = read_all(server.port());
    read.insert(read.end(), after.begin(), after.end());
    EXPECT_EQ(tally_of(wanted, read), all_once(3));
    EXPECT_EQ(after.size(), 2);
}

TEST_F(ReadingThroughRenumberings, CourierNumberingAnewAtEverySessionLosesNoMail)
{
    Courier server{certificate};
    auto wanted = fill(server, 120);
    EXPECT_EQ(tally_of(wanted, read_all(server.port())), all_once(120));

    wanted = {arrive(server, "restored", "Your trial ended", Days{40}),
              arrive(server, "none-tea", "Tea", std::chrono::hours{1})};
    EXPECT_EQ(tally_of(wanted, read_all(server.port())), all_once(2));
}

/// Every session's commands, a line each, for a failure to show what was asked.
std::string commands_of(const std::vector<Served>& sessions)
{
    std::string all;
    for (const auto& session : sessions)
        all += fmt::format("{}\n", fmt::join(session.commands, " | "));
    return all;
}

int bodies_in(const std::vector<Served>& sessions)
{
    return std::accumulate(sessions.begin(), sessions.end(), 0,
                           [](int sum, const Served& session) { return sum + session.bodies; });
}

TEST_F(ReadingThroughRenumberings, CourierServesEachMailOfABacklogOnceAndEachSessionLittleBeyondItsBatch)
{
    // A backlog larger than what the cursor describes of the inbox besides it.
    most_held = 100;
    Courier server{certificate};
    const auto wanted = fill(server, 160);
    EXPECT_EQ(tally_of(wanted, read_all(server.port())), all_once(160));

    const auto sessions = server.served();
    EXPECT_EQ(bodies_in(sessions), 160);
    // Four batches, and the fetch that finds nothing more.
    EXPECT_EQ(sessions.size(), 5);
    // Once the first has looked, a session neither searches the mail's text again nor asks about all that waits:
    // it describes its batch and the few messages that tell it where it stands.
    for (std::size_t session = 1; session < sessions.size(); ++session) {
        EXPECT_LE(sessions[session].described - sessions[session].bodies, 70) << session;
        EXPECT_THAT(sessions[session].commands, Each(Not(HasSubstr("TEXT")))) << session;
    }
}

TEST_F(ReadingThroughRenumberings, CourierReadsOnceWhatARestorePutsBackUnderItsOldNameAndArrival)
{
    Courier server{certificate};
    std::vector<std::string> first;
    std::map<std::string, std::string> files;
    const auto deliver = [&](const std::string& id, const std::string& subject, Duration ago) {
        const auto arrived = clock.utc_now() - ago;
        auto raw = raw_mail(subject, arrived);
        if (!id.starts_with("none"))
            raw = fmt::format("Message-ID: <{}@shop.example>\n{}", id, raw);
        files[subject] = server.deliver(raw, arrived);
        return subject;
    };
    // In the order of their arrival, some deleted before Keldora first looked: one older than a first scan
    // reads, and one without a Message-ID.
    std::vector<std::string> deleted = {deliver("trial-old", "Your trial, long ago", Days{120})};
    for (int i = 0; i < 8; ++i) {
        first.push_back(deliver(fmt::format("trial-{}", i), fmt::format("Your trial {}", i), Days{60 - i * 7}));
        deliver(fmt::format("lunch-{}", i), fmt::format("Lunch {}", i), Days{59 - i * 7});
        if (i == 1)
            deleted.push_back(deliver("trial-a", "Your trial A", Days{50}));
        if (i == 5)
            deleted.push_back(deliver("none-trial-b", "Your trial B", Days{22}));
    }
    for (const auto& subject : deleted)
        server.take_out(files.at(subject));
    EXPECT_EQ(tally_of(first, read_all(server.port())), all_once(8));
    const std::vector<std::string> dinner = {deliver("dinner", "Dinner", std::chrono::hours{2})};
    EXPECT_EQ(read_all(server.port()), dinner);

    const auto before = server.served().size();
    for (const auto& subject : deleted)
        server.put_back(files.at(subject));
    auto wanted = deleted;
    wanted.push_back(deliver("tea", "Tea", std::chrono::hours{1}));
    const auto read = read_all(server.port());
    EXPECT_EQ(tally_of(wanted, read), all_once(4));
    EXPECT_EQ(read.size(), 4) << testing::PrintToString(read);
    const auto sessions = server.served();
    const std::vector<Served> after{sessions.begin() + static_cast<std::ptrdiff_t>(before), sessions.end()};
    EXPECT_EQ(bodies_in(after), 4) << testing::PrintToString(read) << "\n" << commands_of(after);
}

TEST_F(ReadingThroughRenumberings, MailThatSharesAMessageIdWithOthersIsReadAsTheMailItIs)
{
    // Some bulk mailers write one id for all that they send. Three trials of it, a batch apart.
    const auto id_of = [](int place) { return place % 50 == 5 ? "same-for-all" : default_id(place); };
    Courier courier{certificate};
    const auto wanted = fill(courier, 120, id_of);
    EXPECT_EQ(tally_of(wanted, read_all(courier.port())), all_once(120));
    EXPECT_EQ(bodies_in(courier.served()), 120);

    cursor.reset();
    Dovecot dovecot{certificate};
    EXPECT_EQ(fill(dovecot, 120, id_of), wanted);
    EXPECT_EQ(tally_of(wanted, read_all(dovecot.port())), all_once(120));
}

} // namespace
} // namespace keldora::test
