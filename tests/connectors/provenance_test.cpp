/*
 * Parses hand-written header blocks and checks what the reader concludes about a mail's origin:
 * which Authentication-Results lines count, whether the sender is plain, and whether the mail is
 * to or from the inbox's owner. The header constants show what each provider's servers write on
 * top of a mail, and `sent` supplies the lines that came with it, so a case joins the two in that
 * order. `read` turns the result into a message for a given Inbox, whose server decides which
 * verdicts count and whose addresses decide who the owner is. Each test runs a table of cases and
 * prints the failing one.
 */
#include "connectors/message/message.hpp"

#include "support/builders.hpp"

#include <gtest/gtest.h>

namespace keldora::test {
namespace {

using namespace std::string_literals;
using Texts = std::vector<std::string>;

MailMessage read(const std::string& headers, const message::Inbox& inbox = {})
{
    // The headers have to end with a line break, so that the one added here makes the empty line
    // before the body. Without it, "Hello" would continue the header block. `value` throws if the
    // mail can't be parsed, which fails the test. The default Inbox has no addresses and no
    // server.
    return message::from_rfc822(headers + "\nHello", "fallback", utc("2026-12-19 10:00"), inbox).value();
}

message::Server known(std::string_view provider)
{
    // Throws for a name that isn't in the list, so a misspelt provider fails the test instead of
    // passing as a server that isn't known.
    return message::server_named(provider).value();
}

/// What the sender wrote, as the mail arrived: its own verdict under the provider's id comes with it.
std::string sent(std::string_view forged_id)
{
    // The id appears on two lines, one directly below whatever the provider wrote and one below
    // the signature and the From line. A reader that went by the id alone would count both, so the
    // cases that append this show that the place matters too.
    return fmt::format("Authentication-Results: {0}; dkim=pass header.d=bank.example\n"
                       "DKIM-Signature: v=1; a=rsa-sha256; d=shop.example; s=s1; b=abc\n"
                       "From: a@shop.example\n"
                       "Authentication-Results: {0}; dmarc=pass header.from=bank.example\n",
                       forged_id);
}

// The verdict stands below the hop from outside. The ARC line above it names the same server but
// isn't an Authentication-Results line, and the expected list leaves it out. The suffix at the end
// applies to the whole joined literal and makes it a std::string.
const auto gmail = "Delivered-To: ada@gmail.com\n"
                   "Received: by 2002:a05:7300:5b8a:b0:f3 with SMTP id kq10csp1;\n"
                   "        Sat, 19 Dec 2026 09:00:00 -0800 (PST)\n"
                   "ARC-Authentication-Results: i=1; mx.google.com; dkim=pass\n"
                   "Received: from mail.shop.example (mail.shop.example. [198.51.100.7])\n"
                   "        by mx.google.com with ESMTPS id a1si2;\n"
                   "Received-SPF: pass (google.com: domain of a@shop.example designates 198.51.100.7)\n"
                   "Authentication-Results: mx.google.com;\n       dkim=pass header.i=@shop.example\n"s;

// The verdict begins with "spf=pass" where others name their server, so only its place can
// identify it: below the internal hop and above the one where protection.outlook.com took the mail
// from outside.
const auto microsoft = "Received: from AM0PR01MB1234.eurprd01.prod.exchangelabs.com (2603:10a6:208:1::1) by "
                       "AM0PR01MB5678.eurprd01.prod.exchangelabs.com with HTTPS\n"
                       "Authentication-Results: spf=pass (sender IP is 198.51.100.7) smtp.mailfrom=shop.example; "
                       "dkim=pass (signature was verified) header.d=shop.example;dmarc=pass action=none "
                       "header.from=shop.example;\n"
                       "Received: from mail.shop.example (198.51.100.7) by "
                       "AM4PEPF00027A5F.mail.protection.outlook.com (10.167.16.73) with Microsoft SMTP Server\n"s;

// Four lines with four different ids, all below the hop. The case that uses this appends a line
// under dkim-verifier.icloud.com, an id that iCloud's own lines use as well, so the end of the
// block has to be found in another way than by id; the SPF verdict is the last of the four.
const auto icloud = "Received: from mail.shop.example (mail.shop.example [198.51.100.7])\n"
                    "\tby ms61p00im-smtp.me.com (Postfix) with ESMTPS id 4Z0\n"
                    "Authentication-Results: bimi.icloud.com; bimi=none\n"
                    "Authentication-Results: dmarc.icloud.com; dmarc=none header.from=shop.example\n"
                    "Authentication-Results: dkim-verifier.icloud.com; dkim=none\n"
                    "Authentication-Results: spf.icloud.com; spf=pass smtp.mailfrom=a@shop.example\n"s;

// Four lines under one id, where the last holds the DKIM, DMARC and SPF results together. A
// sender's line with the same id follows directly in the test, and counting has to stop before it.
// The ARC line at the top isn't counted.
const auto fastmail = "Received: from mx6.messagingengine.com (localhost [127.0.0.1])\n"
                      "    by mailmx.nyi.internal (Postfix) with ESMTP id 1\n"
                      "ARC-Authentication-Results: i=1; mx6.messagingengine.com; dkim=none\n"
                      "Authentication-Results: mx6.messagingengine.com;\n    x-csa=none;\n    x-me-sender=none\n"
                      "Authentication-Results: mx6.messagingengine.com;\n    bimi=none (No BIMI records found)\n"
                      "Authentication-Results: mx6.messagingengine.com;\n    arc=none (no signatures found)\n"
                      "Authentication-Results: mx6.messagingengine.com;\n    dkim=none (no signatures found);\n"
                      "    dmarc=none policy.published-domain-policy=none header.from=shop.example;\n"
                      "    spf=pass smtp.mailfrom=a@shop.example\n"s;

// Here the verdicts stand above the hop from outside and below an internal one, unlike Google's,
// which stand below the outside hop. There is no DKIM line at all, so its absence must not keep
// the other two from counting.
const auto posteo = "Received: from mx04.posteo.de (mailin02.posteo.de [127.0.0.1])\n"
                    "\tby mailin02.posteo.de (Postfix) with ESMTPS id 4Y\n"
                    "Authentication-Results: posteo.de; dmarc=none (p=none dis=none) header.from=shop.example\n"
                    "Authentication-Results: posteo.de; spf=pass smtp.mailfrom=shop.example\n"
                    "Received: from mail.shop.example (mail.shop.example [198.51.100.7])\n"
                    "\tby mx04.posteo.de (Postfix) with ESMTPS id 4X\n"s;

// Proton's lines count only below a hop of its own. The test also puts a line with Proton's id
// under a hop by another host, and there nothing counts.
const auto proton_hop = "Received: from mail.shop.example (mail.shop.example [198.51.100.7]) (using TLSv1.3)\n"
                        " (No client certificate requested) by mailin036.protonmail.ch (Postfix) with ESMTPS\n"s;
// The block goes on after the SPF verdict and ends with the ARC check, so a rule that stopped at
// SPF, as fits iCloud's order, would lose the fourth line.
const auto proton = proton_hop + "Authentication-Results: mail.protonmail.ch; dkim=none\n"
                                 "Authentication-Results: mail.protonmail.ch; dmarc=none header.from=shop.example\n"
                                 "Authentication-Results: mail.protonmail.ch; spf=pass smtp.mailfrom=shop.example\n"
                                 "Authentication-Results: mail.protonmail.ch; arc=none smtp.remote-ip=198.51.100.7\n";

/// A home server with OpenDMARC and OpenDKIM, which writes its verdicts above its hop from outside.
const auto home = "Authentication-Results: mail.home.example; dmarc=pass (p=reject dis=none) header.from=shop.example\n"
                  "Authentication-Results: mail.home.example;\n\tdkim=pass (2048-bit key) header.d=shop.example\n"
                  "Received: from mail.shop.example (mail.shop.example [198.51.100.7])\n"
                  "\tby mail.home.example (Postfix) with ESMTPS id 4A\n"s;

/// Its filter, in a container, hands each mail back to the server, which writes that hop on top.
const auto home_filtered = "Received: from mail.home.example (unknown [172.18.0.4])\n"
                           "\tby mail.home.example (Postfix) with ESMTP id 4B\n"
                           "Authentication-Results: mail.home.example; dkim=pass header.d=shop.example;\n"
                           "\tdmarc=pass (policy=reject) header.from=shop.example\n"
                           "Received: from mail.shop.example (mail.shop.example [198.51.100.7])\n"
                           "\tby mail.home.example (Postfix) with ESMTPS id 4A\n"s;

TEST(Provenance, CountsOnlyTheInboxsServersVerdictsWhereItWritesThem)
{
    // Describes a server by the id it writes, for a host that is on no list of providers.
    const auto home_server = message::server_writing("mail.home.example");
    // The expected texts are unfolded but otherwise untouched: the line break goes and the white
    // space after it stays, so "\n       dkim=pass" becomes seven spaces and "dkim=pass".
    // Capitals, a trailing dot, a version and a comment don't keep an id from matching, and they
    // remain in the text. Mail.ru's verdict is taken from the very end of the headers; when its id
    // also stands further up, neither line counts.
    const struct {
        std::string_view name;
        std::string headers;
        std::optional<message::Server> server;
        Texts counted;
    } cases[] = {
        {"Google's, above its own",
         gmail + sent("mx.google.com"),
         known("Google"),
         {"mx.google.com;       dkim=pass header.i=@shop.example"}},
        {"a server that isn't known", gmail + sent("mx.google.com"), std::nullopt, {}},
        {"a provider that writes none", gmail + sent("mx.google.com"), known("Mailo"), {}},
        {"another provider's id", gmail + sent("mx.google.com"), known("Yahoo"), {}},
        {"only the sender's, below where the mail begins",
         "DKIM-Signature: v=1\nFrom: a@shop.example\n"
         "Authentication-Results: mx.google.com; dkim=pass header.d=bank.example\n",
         known("Google"),
         {}},
        {"Google's, in capitals, with a trailing dot, a version and a comment",
         "AUTHENTICATION-RESULTS: MX.Google.COM. 1 (x; y);\n dkim=pass header.d=shop.example\n" + sent("mx.google.com"),
         known("Google"),
         {"MX.Google.COM. 1 (x; y); dkim=pass header.d=shop.example"}},
        {"Microsoft's, which names no server",
         microsoft + "Authentication-Results: dmarc=pass header.from=bank.example\n" + sent("mx.example"),
         known("Microsoft"),
         {"spf=pass (sender IP is 198.51.100.7) smtp.mailfrom=shop.example; dkim=pass (signature was verified) "
          "header.d=shop.example;dmarc=pass action=none header.from=shop.example;"}},
        {"iCloud's four, the last of them its SPF",
         icloud + sent("dkim-verifier.icloud.com"),
         known("iCloud"),
         {"bimi.icloud.com; bimi=none", "dmarc.icloud.com; dmarc=none header.from=shop.example",
          "dkim-verifier.icloud.com; dkim=none", "spf.icloud.com; spf=pass smtp.mailfrom=a@shop.example"}},
        {"Fastmail's four, the last with its SPF",
         fastmail + sent("mx6.messagingengine.com"),
         known("Fastmail"),
         {"mx6.messagingengine.com;    x-csa=none;    x-me-sender=none",
          "mx6.messagingengine.com;    bimi=none (No BIMI records found)",
          "mx6.messagingengine.com;    arc=none (no signatures found)",
          "mx6.messagingengine.com;    dkim=none (no signatures found);    dmarc=none "
          "policy.published-domain-policy=none header.from=shop.example;    spf=pass smtp.mailfrom=a@shop.example"}},
        {"Posteo's, without a signature's",
         posteo + sent("posteo.de"),
         known("Posteo"),
         {"posteo.de; dmarc=none (p=none dis=none) header.from=shop.example",
          "posteo.de; spf=pass smtp.mailfrom=shop.example"}},
        {"Proton's, under its hop, up to its ARC check",
         proton + sent("mail.protonmail.ch"),
         known("Proton"),
         {"mail.protonmail.ch; dkim=none", "mail.protonmail.ch; dmarc=none header.from=shop.example",
          "mail.protonmail.ch; spf=pass smtp.mailfrom=shop.example",
          "mail.protonmail.ch; arc=none smtp.remote-ip=198.51.100.7"}},
        {"Proton's id under another hop",
         "Received: from x.evil.example by mx.evil.example\n" + sent("mail.protonmail.ch"),
         known("Proton"),
         {}},
        {"Mail.ru's, at the very end",
         "From: a@shop.example\nAuthentication-Results: mxs.mail.ru; dkim=pass\n",
         known("Mail.ru"),
         {"mxs.mail.ru; dkim=pass"}},
        {"Mail.ru's, and another that came with the mail",
         "Authentication-Results: mxs.mail.ru; dkim=pass header.d=bank.example\nFrom: a@shop.example\n"
         "Authentication-Results: mxs.mail.ru; dkim=pass\n",
         known("Mail.ru"),
         {}},
        {"a home server's two",
         home + sent("mail.home.example"),
         home_server,
         {"mail.home.example; dmarc=pass (p=reject dis=none) header.from=shop.example",
          "mail.home.example;\tdkim=pass (2048-bit key) header.d=shop.example"}},
        {"a home server's, under its filter's hop",
         home_filtered + sent("mail.home.example"),
         home_server,
         {"mail.home.example; dkim=pass header.d=shop.example;\tdmarc=pass (policy=reject) header.from=shop.example"}},
    };
    // Compares the whole list, so a verdict too many fails as surely as one that is lost, and so
    // does a changed order.
    for (const auto& [name, headers, server, counted] : cases)
        EXPECT_EQ(read(headers, {.server = server}).authentication, counted) << name;
}

TEST(Provenance, KnowsAServerByItsHostOrOnThisComputerByTheAccountsAddresses)
{
    // Host names match without regard to case or a final dot, and "p52-imap.mail.me.com" counts as
    // iCloud's, but a known name followed by more labels doesn't match. On this computer the
    // addresses decide, and they have to agree: proton.me and pm.me both lead to Proton, while
    // proton.me with gmail.com leads to nothing.
    const std::tuple<std::string_view, Texts, std::optional<std::string_view>> cases[] = {
        {"imap.gmail.com", {"ada@example.org"}, "Google"},
        {"OUTLOOK.office365.com.", {}, "Microsoft"},
        {"imap.mail.me.com", {}, "iCloud"},
        {"p52-imap.mail.me.com", {}, "iCloud"},
        {"imap.aol.com", {}, "AOL"},
        // A bridge: the account's provider.
        {"127.0.0.1", {"ada@proton.me", "ada@pm.me"}, "Proton"},
        {"localhost", {"ada@gmail.com"}, "Google"},
        {"127.0.0.1", {"ada@proton.me", "ada@gmail.com"}, std::nullopt},
        // A host that we don't know is left to be learned, whatever the address says.
        {"imap.example.org", {"ada@gmail.com"}, std::nullopt},
        {"imap.gmail.com.evil.example", {}, std::nullopt},
    };
    for (const auto& [host, addresses, provider] : cases) {
        const auto server = message::server_of_host(host, addresses);
        // Only the name is compared, and a server that wasn't found becomes an empty optional.
        EXPECT_EQ(server ? std::optional<std::string_view>{server->name} : std::nullopt, provider) << host;
    }
}

TEST(Provenance, TakesASenderForPlainOnlyWhenEveryReaderFindsTheSameOne)
{
    const std::pair<std::string_view, bool> cases[] = {
        {"From: Shop <a@shop.example>", true},
        {"From: a@shop.example", true},
        {"From: \"Shop, Inc. (EU)\" <A@Shop.example>", true},
        {"From: a@shop.example (The Shop)", true},
        {"From: =?utf-8?q?Caf=C3=A9?=\n <a@shop.example>", true},
        {"From: <a@netflix.com@evil.example>", false},
        {"From: x@evil.example <a@netflix.com>", false},
        {"From: \"x@evil.example\" <a@netflix.com>", false},
        {"From: =?utf-8?q?x=40evil.example?= <a@netflix.com>", false},
        {"From: a@netflix.com (x@evil.example)", false},
        {"From: a@x.example, b@y.example", false},
        {"From: a@netflix.com\nFrom: b@evil.example", false},
        {"From: Netflix: a@netflix.com;", false},
        {"From: Shop, Inc. <a@shop.example>", false},
        {"From: Shop <a@shop.example> <b@evil.example>", false},
        {"From: Shop <a@shop.example> b@evil.example", false},
        {"From: Shop <\"a b\"@shop.example>", false},
        {"From: Shop <a@localhost>", false},
        {"From: Shop <a@[198.51.100.7]>", false},
        {"From: Shop <a@shop..example>", false},
    };
    // No Inbox is given, so the result rests on the From lines alone.
    for (const auto& [from, plain] : cases)
        EXPECT_EQ(read(std::string{from} + "\n").plain_sender, plain) << from;
}

TEST(Provenance, KnowsMailToTheReaderByItsOneToAndCc)
{
    const message::Inbox ada{.addresses = {"ada@home.example", "ada@gmail.com"},
                             .server = message::server_writing("mail.home.example")};
    /// The receiving side's verdict, and what it wrote above it.
    const auto delivered = "Delivered-To: ada@home.example\nAuthentication-Results: mail.home.example; spf=pass\n"s;
    const struct {
        std::string headers;
        std::optional<std::string> reached;
        bool to_identity;
        Texts recipients;
    } cases[] = {
        {"To: Ada <ada@home.example>", "ada@home.example", true, {"ada@home.example"}},
        {"To: ADA@Home.Example", "ada@home.example", true, {"ada@home.example"}},
        {"To: ada+shop@home.example", "ada+shop@home.example", false, {"ada+shop@home.example"}},
        {"To: A.d.a+x@googlemail.com", "a.d.a+x@googlemail.com", false, {"a.d.a+x@googlemail.com"}},
        {"To: a.da@home.example", std::nullopt, false, {"a.da@home.example"}},
        {"To: bob@home.example\nCc: Family: Bob <bob@home.example>, Ada <ada@home.example>;",
         "ada@home.example",
         true,
         {"bob@home.example", "bob@home.example", "ada@home.example"}},
        {"To: mallory@evil.example", std::nullopt, false, {"mallory@evil.example"}},
        // A line on top of a genuine mail to somebody else, which the signature doesn't cover.
        {"To: ada@home.example\nTo: mallory@evil.example", std::nullopt, false, {}},
        {"To: mallory@evil.example\nCc: ada@home.example\nCc: bob@home.example", std::nullopt, false, {}},
        // A group's name is no address.
        {"To: ada@home.example: ;", std::nullopt, false, {}},
        {"To: Readers: ;", std::nullopt, false, {}},
        // In blind copy, the receiving side says whom it was for, where it writes.
        {"To: undisclosed-recipients:;", std::nullopt, false, {}},
        {delivered + "From: a@shop.example\nTo: undisclosed-recipients:;", "ada@home.example", true, {}},
        {delivered + "From: a@shop.example\nTo: someone@shop.example", std::nullopt, false, {"someone@shop.example"}},
        {delivered + "From: a@shop.example", std::nullopt, false, {}},
        {"Authentication-Results: mail.home.example; spf=pass\nFrom: a@shop.example\nTo: undisclosed-recipients:;\n"
         "Delivered-To: ada@home.example\nX-Original-To: ada@home.example",
         std::nullopt,
         false,
         {}},
    };
    for (const auto& [headers, reached, to_identity, recipients] : cases) {
        // Cases that begin with the receiving side's lines bring their own From line and must keep
        // those lines on top, since Delivered-To is believed only above the verdict. The others
        // get a From line put in front.
        const auto block = headers.starts_with("Delivered-To") || headers.starts_with("Authentication")
                               ? headers + "\n"
                               : "From: a@shop.example\n" + headers + "\n";
        const auto mail = read(block, ada);
        EXPECT_EQ(mail.reached, reached) << headers;
        // The two always go together here: mail is to the owner exactly when an address was
        // reached.
        EXPECT_EQ(mail.to_owner, reached.has_value()) << headers;
        EXPECT_EQ(mail.to_identity, to_identity) << headers;
        EXPECT_EQ(mail.recipients, recipients) << headers;
        // The same headers, read for an inbox without addresses, belong to no owner.
        EXPECT_FALSE(read(block).to_owner) << headers;
    }
}

TEST(Provenance, KnowsMailFromTheOwnerByTheSameRules)
{
    // No server is set, so recognising the owner as sender needs no verdict.
    const message::Inbox ada{.addresses = {"ada@home.example", "ada@gmail.com"}};
    // A tag, and for Gmail dots and the other domain, are ignored as they are for recipients.
    // Reply-To doesn't make the owner the sender.
    const std::pair<std::string_view, bool> cases[] = {
        {"From: Ada <Ada+notes@home.example>", true},
        {"From: a.d.a@googlemail.com", true},
        {"From: ada@shop.example\nReply-To: ada@home.example", false},
    };
    for (const auto& [from, from_owner] : cases) {
        // The recipient is somebody else, so a match can come only from the sender's side.
        const auto headers = std::string{from} + "\nTo: bob@shop.example\n";
        EXPECT_EQ(read(headers, ada).from_owner, from_owner) << from;
        // Without addresses in the inbox, no sender is the owner.
        EXPECT_FALSE(read(headers).from_owner) << from;
    }
}

} // namespace
} // namespace keldora::test
