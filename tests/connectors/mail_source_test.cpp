/*
 * Checks how a scan reports an exception, which folders are passed over by name, and where mail is
 * looked for. The path test sets the environment variables for itself and works in a scratch
 * folder. Its steps build on each other: folders are made after their absence was checked, and the
 * inner block's variables end with it.
 */
#include "connectors/mail_source.hpp"

#include "connectors/folder_names.hpp"
#include "connectors/mail_paths.hpp"
#include "support/builders.hpp"
#include "support/scratch.hpp"

#include <gtest/gtest.h>

namespace keldora::test {
namespace {

namespace fs = std::filesystem;

TEST(MailSource, ReportsABugAsAFailedScan)
{
    // fetch calls read_batch, catches what it throws and puts the text of what() after its own
    // words.
    struct Broken : connectors::MailSource {
        Broken() : connectors::MailSource{7} {}
        connectors::SourceResult<connectors::Batch> read_batch(const connectors::Cursor&, Reach,
                                                               const std::stop_token&) override
        {
            throw std::logic_error{"oops"};
        }
    };
    EXPECT_EQ(error_of(Broken{}.fetch({}, Reach::trials)), "The scan stopped: oops");
}

TEST(FolderNames, SkipJunkTrashDraftsAndSentMailOnly)
{
    // Case is ignored beyond ASCII too, as in ENTWÜRFE, and plus signs, hyphens or closing slashes
    // don't hide a name.
    for (const auto* const name :
         {"imap://me/Sent%20Messages", "Entw%C3%BCrfe", "ENTWÜRFE", "Sent+Items", "Deleted Items", "Junk E-mail//",
          "Enviados", "Bin", "Recycle Bin", "sent-mail", "SentItems", "SentMail", "RecycleBin", "Old & Trash"})
        EXPECT_TRUE(connectors::is_skipped_folder(name)) << name;
    // The last folder of a path counts, so Trash/Archive stays. Neither "sent" nor "bin" inside a
    // longer word is a match, and é or ä must not be taken for the end of a word.
    for (const auto* const name : {"", "/", "INBOX", "imap://me/Trash/Archive/", "Itens enviados", "Binance", "Cabin",
                                   "Sentry", "Consent", "Présent", "Binär"})
        EXPECT_FALSE(connectors::is_skipped_folder(name)) << name;
}

TEST(FolderNames, DecodeOnlyPercentEscapes)
{
    EXPECT_EQ(connectors::decode_segment("Bills%20& Re%c3%a7us+100%%4"), "Bills & Reçus+100%%4");
    EXPECT_EQ(connectors::decode_segment("a%FFb%zz"), "a\uFFFDb%zz");
}

TEST(MailPaths, LieAtHomeUnlessAVariableSaysOtherwise)
{
    const ScratchFolder folder;
    const ScopedVariable unset[] = {{"KELDORA_MAIL_ROOT", std::nullopt},
                                    {"KELDORA_THUNDERBIRD_ROOT", std::nullopt},
                                    {"KELDORA_SPARK", std::nullopt}};
    const ScopedVariable home{"HOME", folder.path()};
    const ScopedVariable config{"XDG_CONFIG_HOME", "/config"};

    EXPECT_EQ(connectors::thunderbird_roots().at(0), folder / ".thunderbird");
    EXPECT_EQ(connectors::thunderbird_roots().at(1), "/config/thunderbird");
    EXPECT_FALSE(connectors::can_read_mail());
    EXPECT_EQ(connectors::spark_cli(), std::nullopt);

    fs::create_directories(folder / "Library/Mail");
    const auto tool = folder.write("Applications/Spark Desktop.app/Contents/MacOS/SparklyRemote", "");
    EXPECT_TRUE(connectors::can_read_mail());
    EXPECT_EQ(connectors::spark_cli(), tool);
    {
        // A variable that is set but empty still replaces the default, so the Library/Mail made
        // above no longer counts.
        const ScopedVariable chosen[] = {
            {"KELDORA_MAIL_ROOT", ""}, {"KELDORA_THUNDERBIRD_ROOT", "/birds"}, {"KELDORA_SPARK", "/missing"}};
        EXPECT_FALSE(connectors::can_read_mail());
        EXPECT_EQ(connectors::thunderbird_roots(), std::vector<fs::path>{"/birds"});
        EXPECT_EQ(connectors::spark_cli(), "/missing");
    }
    // Without HOME there are no Thunderbird roots, although XDG_CONFIG_HOME is still set.
    const ScopedVariable homeless{"HOME", std::nullopt};
    EXPECT_EQ(connectors::mail_root(), "");
    EXPECT_TRUE(connectors::thunderbird_roots().empty());
}

} // namespace
} // namespace keldora::test
