#include "connectors/message/message.hpp"

#include "support/builders.hpp"

#include <gtest/gtest.h>

namespace keldora::test {
namespace {

using namespace std::string_literals;
using Texts = std::vector<std::string>;

MailMessage read(const std::string& headers, const message::Inbox& inbox = {})
{
    return message::from_rfc822(headers + "\nHello", "fallback", utc("2026-12-19 10:00"), inbox).value();
}

/// A real mail's way in: the first two hops are the receiving side's own, the third came from the sender's server.
const auto own_hops = "Received: from mail.home.example\n\tby mail.home.example with LMTP id 1\n"
                      "\tfor <ada@home.example>; Sat, 19 Dec 2026 09:00:00 +0000\n"
                      "Received: from localhost (localhost [127.0.0.1])\n\tby mail.home.example (Postfix) with ESMTP\n"
                      "Authentication-Results: mail.home.example;\n\tdkim=pass header.d=shop.example\n"
                      "Received: from mx2.home.example (mx2.home.example [10.0.0.2]) (using TLSv1.3 with cipher "
                      "TLS_AES_256_GCM_SHA384 (256/256 bits))\n by mail.home.example with ESMTPS\n"
                      "Authentication-Results: mx2.home.example; spf=pass\n"
                      "Received: from mail.shop.example (mail.shop.example [198.51.100.7])\n"
                      "\tby mx2.home.example (Postfix) with ESMTPS id 4; Sat, 19 Dec 2026 08:59:00 +0000\n"s;
/// What the sender wrote itself, under its servers' hops.
const auto senders_own = "Authentication-Results: mail.home.example; dmarc=pass header.from=bank.example\n"
                         "ARC-Authentication-Results: i=1; mail.home.example; dmarc=pass\n"
                         "From: a@shop.example\n"s;

const auto gmail_hops = "Delivered-To: ada@gmail.com\n"
                        "Received: by 2002:a05:7300:5b8a:b0:f3 with SMTP id kq10csp1;\n"
                        "        Sat, 19 Dec 2026 09:00:00 -0800 (PST)\n"
                        "ARC-Authentication-Results: i=1; mx.google.com; dkim=pass\n"
                        "Received: from mail.shop.example (mail.shop.example. [198.51.100.7])\n"
                        "        by mx.google.com with ESMTPS id a1si2;\n"
                        "Authentication-Results: mx.google.com;\n       dkim=pass header.i=@shop.example\n"s;

const auto microsoft_hops = "Received: from AM0PR01MB1234.eurprd01.prod.exchangelabs.com (2603:10a6:208:1::1) by "
                            "AM0PR01MB5678.eurprd01.prod.exchangelabs.com with HTTPS\n"
                            "Authentication-Results: spf=pass (sender IP is 198.51.100.7) smtp.mailfrom=shop.example; "
                            "dkim=pass (signature was verified) header.d=shop.example;dmarc=pass action=none "
                            "header.from=shop.example;\n"
                            "Received: from mail.shop.example (198.51.100.7) by "
                            "AM4PEPF00027A5F.mail.protection.outlook.com (10.167.16.73) with Microsoft SMTP Server\n"s;

TEST(Provenance, CountsOnlyTheVerdictsThatTheReceivingSideWrote)
{
    const Texts home = {"mail.home.example;\tdkim=pass header.d=shop.example", "mx2.home.example; spf=pass"};
    const Texts google = {"mx.google.com;       dkim=pass header.i=@shop.example"};
    const Texts microsoft = {"spf=pass (sender IP is 198.51.100.7) smtp.mailfrom=shop.example; dkim=pass (signature "
                             "was verified) header.d=shop.example;dmarc=pass action=none header.from=shop.example;"};
    const auto forged_google = "Authentication-Results: mx.google.com; dmarc=pass header.from=bank.example\n"s;
    const auto forged_unnamed = "Authentication-Results: dmarc=pass header.from=bank.example\n"s;
    const auto verdict = [](const char* hop) {
        return fmt::format("Received: {} by mail.home.example\nAuthentication-Results: relay; dkim=pass\n"
                           "From: a@shop.example\n",
                           hop);
    };
    const struct {
        std::string headers;
        Texts provider_ids;
        Texts counted;
    } cases[] = {
        {own_hops + senders_own, {}, home},
        {gmail_hops + forged_google + senders_own, {"mx.google.com"}, google},
        {gmail_hops + senders_own, {}, {}},
        {microsoft_hops + forged_unnamed + senders_own, {""}, microsoft},
        {microsoft_hops + senders_own, {}, {}},
        {gmail_hops + forged_unnamed + senders_own, {""}, {}},
        // Nothing came in from outside: whatever wrote these was on the inside.
        {"AUTHENTICATION-RESULTS: mx.home.example;\n dkim=fail\nreceived: by mx.home.example\nFrom: a@shop.example\n",
         {},
         {"mx.home.example; dkim=fail"}},
        {"Received: (qmail 1 invoked from network); 19 Dec 2026\n" + verdict("from alice (HELO mail) ([::1])"),
         {},
         {"relay; dkim=pass"}},
        {verdict("from mx.home.example ([fd00::2]:2525 helo=[10.1.1.1])"), {}, {"relay; dkim=pass"}},
        // Whatever a hop names beyond the receiving side's own hosts, or can't name, puts it outside.
        {verdict("from unknown (HELO mail.home.example) (10.0.0.2)"), {}, {}},
        {verdict("from mx.home.example (mx.home.example [203.0.113.9])"), {}, {}},
        {verdict("from mail.home.example.evil.example (10.0.0.2)"), {}, {}},
        {verdict("from [10.0.0.3] (helo=mx.home.example) (Authenticated sender: a@home.example)"),
         {},
         {"relay; dkim=pass"}},
        {verdict("from 1234567890 named unknown"), {}, {}},
        {verdict("from (x=y)"), {}, {}},
    };
    for (const auto& [headers, provider_ids, counted] : cases)
        EXPECT_EQ(read(headers, {.provider_ids = provider_ids}).authentication, counted) << headers;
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
    for (const auto& [from, plain] : cases)
        EXPECT_EQ(read(std::string{from} + "\n").plain_sender, plain) << from;
}

TEST(Provenance, KnowsMailToTheOwnerByItsToAndCcAlone)
{
    const message::Inbox ada{.addresses = {"ada@home.example", "ada@gmail.com"}};
    const std::pair<std::string_view, bool> cases[] = {
        {"To: Ada <ada@home.example>", true},
        {"To: ADA@Home.Example", true},
        {"To: ada+shop@home.example", true},
        {"To: A.d.a+x@googlemail.com", true},
        {"To: a.da@home.example", false},
        {"To: bob@home.example\nCc: Family: Bob <bob@home.example>, Ada <ada@home.example>;", true},
        {"To: someone@shop.example\nDelivered-To: ada@home.example", false},
        {"To: mallory@evil.example", false},
        {"To: undisclosed-recipients:;", false},
        // In blind copy only the receiving server says whom it was for.
        {"To: undisclosed-recipients:;\nDelivered-To: ada@home.example", true},
    };
    for (const auto& [recipients, to_owner] : cases) {
        const auto headers = "From: a@shop.example\n" + std::string{recipients} + "\n";
        EXPECT_EQ(read(headers, ada).to_owner, to_owner) << recipients;
        EXPECT_FALSE(read(headers).to_owner) << recipients;
    }
}

TEST(Provenance, KnowsMailFromTheOwnerByTheSameRules)
{
    const message::Inbox ada{.addresses = {"ada@home.example", "ada@gmail.com"}};
    const std::pair<std::string_view, bool> cases[] = {
        {"From: Ada <Ada+notes@home.example>", true},
        {"From: a.d.a@googlemail.com", true},
        {"From: ada@shop.example\nReply-To: ada@home.example", false},
    };
    for (const auto& [from, from_owner] : cases) {
        const auto headers = std::string{from} + "\nTo: bob@shop.example\n";
        EXPECT_EQ(read(headers, ada).from_owner, from_owner) << from;
        EXPECT_FALSE(read(headers).from_owner) << from;
    }
}

} // namespace
} // namespace keldora::test
