/*
 * Feeds a large public mail collection through a full Thunderbird scan and limits how many false
 * records come out. Each JSON file's text is rewritten as an mbox entry with a recent date, the
 * entries are joined into one Inbox in a temporary profile, and the scanner reads that profile as
 * it would a real one. Not one record may be active, and at most twelve may wait for the reader's
 * check.
 */
#include "base/json.hpp"
#include "base/text.hpp"
#include "engine/engine_fixture.hpp"
#include "engine/scanner.hpp"
#include "support/mail.hpp"

#include <fmt/ranges.h>

#include <fstream>
#include <sstream>

namespace keldora::test {
namespace {

/// A public collection of newsletters, spam and people's mail; none of it is the reader's own trial.
const std::filesystem::path corpus{KELDORA_MAIL_CORPUS};

// Reads in binary mode so that the bytes reach the JSON parser without any line-end translation.
std::string contents(const std::filesystem::path& path)
{
    std::ifstream file{path, std::ios::binary};
    std::ostringstream read;
    read << file.rdbuf();
    return read.str();
}

/// One mail as an mbox entry sent at `sent`: its own date and its mbox line go, and lines of its body that would
/// start a new entry are quoted.
std::string entry_sent_at(std::string raw, UtcMoment sent)
{
    // With carriage returns gone, a blank line is always "\n\n", which the search for the end of
    // the head relies on.
    std::erase(raw, '\r');
    if (raw.starts_with("From "))
        raw.erase(0, raw.find('\n') + 1);
    // A mail without a blank line is all head: the position is capped at the size, and the body
    // below then starts at the end and is empty.
    const auto head_end = std::min(raw.find("\n\n"), raw.size());
    std::string entry = fmt::format("Date: {}\n", date_header(sent));
    std::istringstream head{raw.substr(0, head_end)};
    bool in_date = false;
    for (std::string line; std::getline(head, line);) {
        const bool continues = line.starts_with(' ') || line.starts_with('\t');
        // A folded header goes on in lines that begin with a space or tab, and those share the
        // fate of the line they continue. For a date split over two lines both are dropped, so no
        // stray half clings to the header before it.
        in_date = continues ? in_date : text::lower(line).starts_with("date:");
        if (!in_date)
            entry += line + "\n";
    }
    entry += "\n";
    std::istringstream body{raw.substr(std::min(head_end + 2, raw.size()))};
    for (std::string line; std::getline(body, line);)
        entry += (line.starts_with("From ") ? ">" : "") + line + "\n";
    return mbox_entry(entry);
}

// Skips JSON files that lie directly in the top folder and takes those in folders below it.
// Sorting makes the mailbox the same on every run, as directory iteration has no set order.
std::vector<std::filesystem::path> corpus_files()
{
    std::vector<std::filesystem::path> files;
    for (const auto& item : std::filesystem::recursive_directory_iterator{corpus})
        if (item.path().extension() == ".json" && item.path().parent_path() != corpus)
            files.push_back(item.path());
    std::ranges::sort(files);
    return files;
}

// The scanner is built from the judge, so the judge has to be declared first.
class Corpus : public EngineFixture {
protected:
    engine::NoJudge judge;
    engine::Scanner scanner{engine, judge, engine::scan::real_sources(folder / "data", clock)};
};

TEST_F(Corpus, AStrangersMailMakesNoRunningRecordAndFewToCheck)
{
    // All mails get the same moment, one day before the test clock's now, so their true age can't
    // be what keeps them from being found.
    const auto sent = clock.now().instant - std::chrono::days{1};
    std::string mbox;
    const auto files = corpus_files();
    for (const auto& file : files)
        mbox += entry_sent_at(must(json::parse(contents(file))).at("text").get<std::string>(), sent);
    // Without this an empty or partial folder would pass, since no mail also means no false
    // records.
    ASSERT_EQ(files.size(), 6046) << "the corpus is installed with the tests' packages";

    folder.write("thunderbird/me.default/Mail/Local Folders/Inbox.msf", "");
    const auto inbox = folder.write("thunderbird/me.default/Mail/Local Folders/Inbox", mbox);
    // The file has just been written at the machine's real time; its stamp is set to agree with
    // the mails and the test clock.
    std::filesystem::last_write_time(inbox, std::chrono::file_clock::from_sys(sent));
    const ScopedVariable root{"KELDORA_THUNDERBIRD_ROOT", folder / "thunderbird"};
    scanner.scan_task(connect("thunderbird"), {});
    // A scan that failed would leave no records either and make the limits below meaningless.
    ASSERT_EQ(state().sources.back().error, std::nullopt);

    std::vector<std::string> running;
    std::vector<std::string> to_check;
    for (const auto& record : records()) {
        const auto line = fmt::format("{} | {} | {}", record.service, record.subject.value_or(""),
                                      record.ends_on ? iso::format(*record.ends_on) : "");
        if (record.status == Status::active)
            running.push_back(line);
        else if (record.status == Status::detected)
            to_check.push_back(line);
    }
    EXPECT_THAT(running, IsEmpty()) << fmt::format("{}", fmt::join(running, "\n"));
    EXPECT_LE(to_check.size(), 12) << fmt::format("{}", fmt::join(to_check, "\n"));
}

} // namespace
} // namespace keldora::test
