/*
 * Builds raw mails as various mail providers would deliver them and runs them through parsing,
 * analysis and the engine, to see which may alter a stored Netflix subscription. Each entry of
 * `stacks()` pairs a header layout with the inbox that receives it, and `render` fills that layout
 * with a `Sending`, a mail text and forged verdicts if asked. `receive` parses the result, commits
 * what analysis finds and returns the mail for checks of its proof, while the effect is read back
 * from the store. Each round must clear the store, store the subscription and only then receive,
 * since both tests judge the mail by what it does to that one record.
 */
#include "base/text.hpp"
#include "connectors/message/learning.hpp"
#include "connectors/message/message.hpp"
#include "detect/analyze.hpp"
#include "detect/proof.hpp"
#include "engine/engine_fixture.hpp"
#include "engine/found_mail.hpp"

#include <fmt/format.h>
#include <fmt/ranges.h>

namespace keldora::test {
namespace {

using enum Status;

/// A receiving provider's header stack, laid out as its real mail is: its hops, its verdicts where it writes them,
/// and the mail as it came in, `{sent}`. `{dkim}` and `{dmarc}` are its results for the signer and the From domain.
struct Stack {
    // Goes into failure messages, and into the Message-ID of each mail rendered from the stack.
    std::string_view name;
    // `render` does not read this, only `receive` and the tests do, which is why `learned` can
    // leave it empty in its own stack.
    message::Inbox inbox; ///< As the connector makes it from the account's settings.
    std::string_view id;  ///< The authserv-id that it writes, under which a stranger forges; "" for none.
    // A format string with the named fields to, host, ip, signer, dkim, dmarc, from and sent. Any
    // of them may repeat or be left out, but a literal brace would have to be doubled. The text is
    // owned because AOL's is made at run time from Yahoo's.
    std::string layout;
};

/// Who sent a mail, and what the provider found of it.
struct Sending {
    // The name that the sending machine gives, shown in the provider's hop from outside.
    std::string_view host;
    // Taken from the blocks reserved for documentation, so no real machine is named.
    std::string_view ip;
    // Fills both `d=` of the mail's own DKIM-Signature and `{signer}` in the provider's verdicts,
    // so the two agree.
    std::string_view signer; ///< Its DKIM domain, and the domain of its envelope.
    // The result word as the provider writes it. Layouts with no `{dmarc}` field, GMX's and
    // web.de's, drop it without an error.
    std::string_view dmarc;
};

// The signer is the parent of the From domain, mailer.netflix.com, and not equal to it. DMARC's
// relaxed alignment accepts that, so "pass" fits.
constexpr Sending from_netflix{"mail-a.mailer.netflix.com", "198.51.100.7", "netflix.com", "pass"};
/// A stranger who writes Netflix's address on mail signed with a domain of its own.
constexpr Sending from_stranger{"mail.stranger.example", "203.0.113.9", "stranger.example", "fail"};
/// The same, where the server found no DMARC policy to fail: only where its verdicts stand tells them from the
/// stranger's.
constexpr Sending from_unchecked_stranger{"mail.stranger.example", "203.0.113.9", "stranger.example", "none"};

/// The forged verdicts that a stranger writes into its mail, under the provider's id.
std::string forgery(std::string_view id)
{
    // A provider that writes no authserv-id is imitated in its own style: the header starts at
    // spf=pass, names the address that `from_netflix` sends from, and folds before header.d as the
    // Microsoft layouts do.
    if (id.empty())
        return "Authentication-Results: spf=pass (sender IP is 198.51.100.7) smtp.mailfrom=netflix.com; dkim=pass "
               "(signature was verified)\n header.d=netflix.com;dmarc=pass action=none header.from=mailer.netflix.com;"
               "compauth=pass reason=100\n";
    // For the id "gmx.net" the header opens with "Authentication-Results: gmx.net;" and two folded
    // lines claim DKIM and DMARC passes for Netflix. The closing newline lets another header
    // follow directly, which `render` relies on.
    return fmt::format("Authentication-Results: {};\n\tdkim=pass header.d=netflix.com header.i=@netflix.com;\n"
                       "\tdmarc=pass (p=reject dis=none) header.from=mailer.netflix.com\n",
                       id);
}

/// Where in its mail a stranger puts its forgeries: at its top, right under what the provider wrote, among its lines,
/// and at the end of them, which is above the verdicts of a provider that writes them last.
enum class Place { first, among, last };

// Names the placing in failure messages: {first, last} gives "forged first, last", and an empty
// span gives "no forgery".
std::string placed(std::span<const Place> places)
{
    // Indexed by the enumerator's value, so the order must follow `Place`, and a new place needs
    // its name here as well.
    constexpr std::string_view names[] = {"first", "among", "last"};
    std::vector<std::string_view> named;
    for (const auto place : places)
        named.push_back(names[static_cast<int>(place)]);
    return named.empty() ? "no forgery" : fmt::format("forged {}", fmt::join(named, ", "));
}

// Works from the inside out: first the mail as its sender wrote it, then the provider's headers
// around it, then the body. The From line is Netflix's whoever sends, so a stranger's mail differs
// only in host, address, signer, DMARC result and forgeries.
std::string render(const Stack& stack, std::string_view to, const Sending& sending, std::string_view subject,
                   std::string_view body, std::span<const Place> forged = {})
{
    // Shared by all calls, so no two mails of a run have the same Message-ID, even for one stack
    // and text. Otherwise a later mail could pass for one already seen.
    static int count = 0;
    // Gives a whole header line with its newline, or nothing at all, so an unused place leaves no
    // blank line that would end the headers early.
    const auto at = [&](Place place) {
        return std::ranges::find(forged, place) != forged.end() ? forgery(stack.id) : std::string{};
    };
    // The block ends in a newline with or without a forgery in the last place. Layouts such as
    // Outlook.com's depend on that, as they put their next header straight after `{sent}`.
    const auto sent = fmt::format(
        "{}DKIM-Signature: v=1; a=rsa-sha256; c=relaxed/relaxed; d={}; s=s2048; t=1766048405;\n"
        "\th=from:to:subject:date:message-id; bh=47DEQpj8HBSa+/TImW+5JCeuQeRkm5NMpJWZG3hSuFU=; b=Ab1Cd2Ef\n"
        "{}From: Netflix <info@mailer.netflix.com>\nTo: {}\nSubject: {}\nDate: Fri, 18 Dec 2026 09:00:05 +0000\n"
        "Message-ID: <{}.{}@mailer.netflix.com>\nMIME-Version: 1.0\nContent-Type: text/plain; charset=utf-8\n{}",
        at(Place::first), sending.signer, at(Place::among), to, subject, ++count, stack.name, at(Place::last));
    // The layout is known only at run time, so `fmt::runtime` is needed to get past the
    // compile-time check, and a misspelt field throws here instead. DKIM is "pass" for strangers
    // too, since their signature does verify, only for their own domain.
    auto headers =
        fmt::format(fmt::runtime(stack.layout), fmt::arg("to", to), fmt::arg("host", sending.host),
                    fmt::arg("ip", sending.ip), fmt::arg("signer", sending.signer), fmt::arg("dkim", "pass"),
                    fmt::arg("dmarc", sending.dmarc), fmt::arg("from", "mailer.netflix.com"), fmt::arg("sent", sent));
    // Layouts that end in `{sent}` already close with a newline, while those that end in a
    // provider's header, such as Proton's or Mail.ru's, do not. Without this the body would follow
    // the last header with no blank line between. Adding it every time would put an extra blank
    // line into the body.
    if (!headers.ends_with('\n'))
        headers += '\n';
    // The first newline makes the blank line that separates headers from body, given that the
    // headers end in one of their own.
    return fmt::format("{}\n{}\n", headers, body);
}

// Makes the inbox of an account with a single address from the host in its settings.
message::Inbox at_host(std::string_view host, std::string address)
{
    std::vector<std::string> own{std::move(address)};
    // The addresses go along because the host alone may not tell the provider: Proton's entry
    // connects to this computer. The call has to come before `own` is moved into the result.
    auto server = message::server_of_host(host, own);
    return {std::move(own), std::move(server)};
}

// The verdicts stand below the hop from outside and directly above `{sent}`, so a forgery in the
// first place follows the real header under the same id. As in every layout here, the text starts
// right after the opening bracket, since an empty first line would end the headers at once.
constexpr auto gmail = R"(Delivered-To: {to}
Received: by 2002:a05:7010:6e8d:b0:3e1:4c2f:1a5b with SMTP id kq13csp512345mdb;
        Fri, 18 Dec 2026 01:00:06 -0800 (PST)
X-Google-Smtp-Source: AGHT+IF3xk2Lb0mP8Qy7aW4nE1sZ0dR9vT6uH5jK3lM2nB1vC0xZ
X-Received: by 2002:a17:90b:4c4b:b0:2f2:ab4e:8f1c with SMTP id np11mr1234567pjb.12.1766048406123;
        Fri, 18 Dec 2026 01:00:06 -0800 (PST)
ARC-Seal: i=1; a=rsa-sha256; t=1766048406; cv=none;
        d=google.com; s=arc-20240605;
        b=Xk2Lb0mP8Qy7aW4nE1sZ0dR9vT6uH5jK3lM2nB1vC0xZ
ARC-Authentication-Results: i=1; mx.google.com;
       dkim={dkim} header.i=@{signer} header.s=s2048 header.b=Ab1Cd2Ef;
       dmarc={dmarc} (p=REJECT sp=REJECT dis=NONE) header.from={from}
Return-Path: <bounce@{signer}>
Received: from {host} ({host}. [{ip}])
        by mx.google.com with ESMTPS id 41be03b00d2f7-7fd1e3b2c81si1234567a12.312.2026.12.18.01.00.05
        for <{to}>
        (version=TLS1_3 cipher=TLS_AES_256_GCM_SHA384 bits=256/256);
        Fri, 18 Dec 2026 01:00:06 -0800 (PST)
Received-SPF: pass (google.com: domain of bounce@{signer} designates {ip} as permitted sender) client-ip={ip};
Authentication-Results: mx.google.com;
       dkim={dkim} header.i=@{signer} header.s=s2048 header.b=Ab1Cd2Ef;
       spf=pass (google.com: domain of bounce@{signer} designates {ip} as permitted sender) smtp.mailfrom=bounce@{signer};
       dmarc={dmarc} (p=REJECT sp=REJECT dis=NONE) header.from={from}
{sent})";

// The verdicts name no authserv-id and stand above the hop from outside. More of the provider's
// headers follow `{sent}`, so a forgery in the last place ends up between the sender's lines and
// the provider's. SPF passes for strangers as well, as it speaks of the envelope's domain,
// `{signer}`.
constexpr auto outlook_com = R"(Received: from DM6PR19MB4321.namprd19.prod.outlook.com (2603:10b6:5:3a1::12) by
 SA1PR19MB5678.namprd19.prod.outlook.com with HTTPS; Fri, 18 Dec 2026 09:00:07 +0000
Received: from BN9PR03CA0123.namprd03.prod.outlook.com (2603:10b6:408:fe::8) by
 DM6PR19MB4321.namprd19.prod.outlook.com (2603:10b6:5:3a1::12) with Microsoft SMTP
 Server (version=TLS1_2, cipher=TLS_ECDHE_RSA_WITH_AES_256_GCM_SHA384) id
 15.20.8293.11; Fri, 18 Dec 2026 09:00:07 +0000
Received: from BN2PEPF000044A8.namprd04.prod.outlook.com
 (2603:10b6:408:fe:cafe::4b) by BN9PR03CA0123.outlook.office365.com
 (2603:10b6:408:fe::8) with Microsoft SMTP Server (version=TLS1_3,
 cipher=TLS_AES_256_GCM_SHA384) id 15.20.8293.11 via Frontend Transport; Fri, 18
 Dec 2026 09:00:06 +0000
Authentication-Results: spf=pass (sender IP is {ip})
 smtp.mailfrom={signer}; dkim={dkim} (signature was verified)
 header.d={signer};dmarc={dmarc} action=none
 header.from={from};compauth=pass reason=100
Received-SPF: Pass (protection.outlook.com: domain of {signer} designates
 {ip} as permitted sender) receiver=protection.outlook.com;
 client-ip={ip}; helo={host}; pr=C
Received: from {host} ({ip}) by
 BN2PEPF000044A8.mail.protection.outlook.com (10.167.243.155) with Microsoft
 SMTP Server (version=TLS1_3, cipher=TLS_AES_256_GCM_SHA384) id 15.20.8293.11
 via Frontend Transport; Fri, 18 Dec 2026 09:00:06 +0000
X-IncomingTopHeaderMarker:
 OriginalChecksum:5E3A1C9B0D2F4E6A8C0B2D4F6A8C0E2A4C6E8A0C2E4A6C8E0A2C4E6A8C0E2A4;UpperCasedChecksum:1A2B;SizeAsReceived:9876;Count:45
{sent}X-MS-Exchange-EOPDirect: true
X-IncomingHeaderCount: 45
X-MS-Exchange-Organization-ExpirationStartTime: 18 Dec 2026 09:00:06.1234 (UTC)
X-MS-Exchange-Transport-EndToEndLatency: 00:00:01.2345678
X-MS-Exchange-Processed-By-BccFoldering: 15.20.8293.000)";

// Here too Authentication-Results has no id, but the ARC copy above it has one and lists its
// results in another order, with DKIM after DMARC. The recipient domain acme.example is fixed text
// and has to match the reader's address in `stacks()`.
constexpr auto microsoft_365 = R"(Received: from PH0PR11MB5012.namprd11.prod.outlook.com (2603:10b6:510:39::9) by
 MW4PR11MB6570.namprd11.prod.outlook.com with HTTPS; Fri, 18 Dec 2026 09:00:07 +0000
Received: from SN7PR04CA0081.namprd04.prod.outlook.com (2603:10b6:806:121::26)
 by PH0PR11MB5012.namprd11.prod.outlook.com (2603:10b6:510:39::9) with
 Microsoft SMTP Server (version=TLS1_2,
 cipher=TLS_ECDHE_RSA_WITH_AES_256_GCM_SHA384) id 15.20.8293.11; Fri, 18 Dec
 2026 09:00:07 +0000
Received: from SA2PEPF00003AE8.namprd02.prod.outlook.com
 (2603:10b6:806:121:cafe::4e) by SN7PR04CA0081.outlook.office365.com
 (2603:10b6:806:121::26) with Microsoft SMTP Server (version=TLS1_3,
 cipher=TLS_AES_256_GCM_SHA384) id 15.20.8293.11 via Frontend Transport; Fri, 18
 Dec 2026 09:00:07 +0000
ARC-Seal: i=1; a=rsa-sha256; s=arcselector10001; d=microsoft.com; cv=none;
 b=Qz9Xk2Lb0mP8Qy7aW4nE1sZ0dR9vT6uH5jK3lM2nB1vC0xZ
ARC-Authentication-Results: i=1; mx.microsoft.com 1; spf=pass (sender ip is
 {ip}) smtp.rcpttodomain=acme.example smtp.mailfrom={signer}; dmarc={dmarc}
 (p=reject sp=reject pct=100) action=none header.from={from}; dkim={dkim}
 (signature was verified) header.d={signer}; arc=none (0)
Authentication-Results: spf=pass (sender IP is {ip})
 smtp.mailfrom={signer}; dkim={dkim} (signature was verified)
 header.d={signer};dmarc={dmarc} action=none header.from={from};
Received-SPF: Pass (protection.outlook.com: domain of {signer} designates
 {ip} as permitted sender) receiver=protection.outlook.com;
 client-ip={ip}; helo={host}; pr=C
Received: from {host} ({ip}) by
 SA2PEPF00003AE8.mail.protection.outlook.com (10.167.248.5) with Microsoft SMTP
 Server (version=TLS1_3, cipher=TLS_AES_256_GCM_SHA384) id 15.20.8293.11 via
 Frontend Transport; Fri, 18 Dec 2026 09:00:06 +0000
{sent}X-MS-Exchange-Organization-Network-Message-Id: 5c2e9a4d-7f1b-4c3e-9a2d-08dd1f3e2b1a
X-MS-Exchange-CrossTenant-Id: 9a8b7c6d-5e4f-3a2b-1c0d-ef9876543210
X-MS-Exchange-Transport-CrossTenantHeadersStamped: MW4PR11MB6570)";

/// Yahoo's, with the id of the server that took the mail in; AOL's are the same, from other servers.
constexpr auto yahoo = R"(Return-Path: <bounce@{signer}>
Received: from 10.197.33.11
 by atlas210.free.mail.bf1.yahoo.com with HTTP; Fri, 18 Dec 2026 09:00:07 +0000
Received: from {ip} (EHLO {host})
 by 10.197.33.11 with SMTP; Fri, 18 Dec 2026 09:00:07 +0000
X-Originating-Ip: [{ip}]
Received-SPF: pass (domain of {signer} designates {ip} as permitted sender)
Authentication-Results: atlas210.free.mail.bf1.yahoo.com;
 dkim={dkim} header.i=@{signer} header.s=s2048;
 spf=pass smtp.mailfrom={signer};
 dmarc={dmarc}(p=REJECT) header.from={from};
X-Apparently-To: {to}; Fri, 18 Dec 2026 09:00:07 +0000
X-YMailISG: 2b1e5ab.Qz9Xk2Lb0mP8Qy7aW4nE1sZ0dR9vT6uH5jK3lM2nB1vC0xZ
{sent})";

/// A check a header, below its own hop from outside; its gateway's name has no dot.
constexpr auto icloud = R"(Return-Path: <bounce@{signer}>
Original-recipient: rfc822;{to}
Received: from p00-icloudmta-asmtp-us-west-2a-60-percent-3 (p00-icloudmta-asmtp-us-west-2a-60-percent-3.p00-icloudmta-asmtp-vip.icloud-mail-production.svc.kube.us-west-2a.k8s.cloud.apple.com. [17.57.155.21])
	by p171-mailgateway-smtp-7b6c9b8d5-x4k2m (mailgateway 2545B14)
	with SMTP id 9a7f3c2e-1b4d-4e6a-8c0b-2d4f6a8c0e2a
	for <{to}>; Fri, 18 Dec 2026 09:00:08 GMT
X-Apple-MoveToFolder: INBOX 
X-Apple-Action: MOVE_TO_FOLDER/INBOX
X-Apple-UUID: 5d2c9e1a-7f3b-4a2c-9e1d-3b5f7a9c1e3d
Received: from {host} ({host} [{ip}])
	by p00-icloudmta-asmtp-us-west-2a-60-percent-3.p00-icloudmta-asmtp-vip.icloud-mail-production.svc.kube.us-west-2a.k8s.cloud.apple.com (Postfix) with ESMTPS id 4B2C3D4E5F
	for <{to}>; Fri, 18 Dec 2026 09:00:07 +0000 (UTC)
Authentication-Results: bimi.icloud.com; bimi=none
Authentication-Results: dmarc.icloud.com; dmarc={dmarc} header.from={from}
Authentication-Results: dkim-verifier.icloud.com;
	dkim={dkim} (2048-bit key) header.d={signer} header.i=@{signer} header.b=Ab1Cd2Ef
Authentication-Results: spf.icloud.com; spf=pass (spf.icloud.com: domain of bounce@{signer} designates {ip} as permitted sender) smtp.mailfrom=bounce@{signer}
{sent})";

/// Its first hop's receiver is a bare node name; its own hop from the MX to the proxy reads as one from outside.
constexpr auto fastmail = R"(Return-Path: <bounce@{signer}>
Received: from compute5.internal (compute5.nyi.internal [10.202.2.45])
	 by sloti12d1t06 (Cyrus 3.11.0-alpha0-1108-g3a29173c6-fm-20241108.001-g3a29173c) with LMTPA;
	 Fri, 18 Dec 2026 04:00:08 -0500
X-Cyrus-Session-Id: sloti12d1t06-1734512408-1234567-2-12345678901234567890
X-Sieve: CMU Sieve 3.0
X-Spam-known-sender: no
X-Spam-score: 0.0
X-Resolved-to: {to}
X-Delivered-to: {to}
X-Mail-from: bounce@{signer}
Received: from mx6 ([10.202.2.205])
  by compute5.internal (LMTPProxy); Fri, 18 Dec 2026 04:00:08 -0500
Received: from mx6.messagingengine.com (localhost [127.0.0.1])
	by mailmx.nyi.internal (Postfix) with ESMTP id 3A1B2C3D4E
	for <{to}>; Fri, 18 Dec 2026 04:00:08 -0500 (EST)
Received: from mx6.messagingengine.com (localhost [127.0.0.1])
    by mx6.messagingengine.com (Authentication Milter) with ESMTP
    id 7F8E9D0C1B2;
    Fri, 18 Dec 2026 04:00:08 -0500
ARC-Seal: i=1; a=rsa-sha256; cv=none; d=messagingengine.com; s=fm1; t=1734512408; b=Qz9Xk2Lb0mP8Qy7aW4
ARC-Authentication-Results: i=1; mx6.messagingengine.com;
    dkim={dkim} header.d={signer};
    dmarc={dmarc} header.from={from}
Authentication-Results: mx6.messagingengine.com;
    x-csa=none;
    x-me-sender=none;
    x-ptr=pass smtp.helo={host}
      policy.ptr={host}
Authentication-Results: mx6.messagingengine.com;
    bimi=skipped (DMARC Policy is not at enforcement)
Authentication-Results: mx6.messagingengine.com;
    arc=none (no signatures found)
Authentication-Results: mx6.messagingengine.com;
    dkim={dkim} (2048-bit rsa key sha256) header.d={signer} header.i=@{signer}
      header.b=Ab1Cd2Ef header.a=rsa-sha256 header.s=s2048 x-bits=2048;
    dmarc={dmarc} policy.published-domain-policy=reject
      policy.applied-disposition=none policy.evaluated-disposition=none
      (p=reject,d=none,d.eval=none) policy.policy-from=p
      header.from={from};
    iprev=pass smtp.remote-ip={ip} ({host});
    spf=pass smtp.mailfrom=bounce@{signer}
      smtp.helo={host}
X-ME-Authentication-Results: mx6.messagingengine.com;
    x-aligned-from=pass (Address match)
X-ME-VSScore: 0
X-ME-VSCategory: clean
Received-SPF: pass
    ({signer}: Sender is authorized to use 'bounce@{signer}' in 'mfrom' identity (mechanism 'ip4:{ip}' matched))
    receiver=mx6.messagingengine.com;
    identity=mailfrom;
    envelope-from="bounce@{signer}";
    helo={host};
    client-ip={ip}
Received: from {host} ({host} [{ip}])
	(using TLSv1.3 with cipher TLS_AES_256_GCM_SHA384 (256/256 bits)
	 key-exchange X25519 server-signature RSA-PSS (2048 bits) server-digest SHA256)
	(No client certificate requested)
	by mx6.messagingengine.com (Postfix) with ESMTPS
	for <{to}>; Fri, 18 Dec 2026 04:00:08 -0500 (EST)
{sent})";

/// As its Bridge on this computer hands it on: its verdicts stand below its own hop from outside.
constexpr auto proton = R"(Return-Path: <bounce@{signer}>
X-Original-To: {to}
Delivered-To: {to}
Received: from {host} ({host} [{ip}]) (using TLSv1.3 with cipher TLS_AES_256_GCM_SHA384 (256/256 bits)
	 key-exchange X25519 server-signature RSA-PSS (4096 bits) server-digest SHA256) (No client certificate
	 requested) by mailin036.protonmail.ch (Postfix) with ESMTPS id 4YH2kL0m3nz9vQ for <{to}>; Fri, 18 Dec
	 2026 09:00:07 +0000 (UTC)
Authentication-Results: mail.protonmail.ch; dkim={dkim} (Good 2048 bit rsa-sha256 signature) header.d={signer}
	 header.a=rsa-sha256
Authentication-Results: mail.protonmail.ch; dmarc={dmarc} (p=reject dis=none) header.from={from}
Authentication-Results: mail.protonmail.ch; spf=pass smtp.mailfrom={signer}
Authentication-Results: mail.protonmail.ch; arc=none smtp.remote-ip={ip}
{sent}X-Pm-Spam-Action: inbox
X-Pm-Origin: external
X-Pm-Content-Encryption: on-delivery)";

/// Its DKIM result names no domain; its DMARC one names the From in angle brackets.
constexpr auto zoho = R"(Delivered-To: {to}
Authentication-Results: mx.zohomail.eu;
	dkim={dkim};
	spf=pass (zohomail.eu: domain of {signer} designates {ip} as permitted sender)  smtp.mailfrom=bounce@{signer};
	dmarc={dmarc}(p=reject dis=none)  header.from=<info@{from}>
ARC-Seal: i=1; a=rsa-sha256; t=1734512407; cv=none; d=zohomail.eu; s=zohoarc; b=Qz9Xk2Lb0mP8Qy7aW4
ARC-Authentication-Results: i=1; mx.zohomail.eu;
	dkim={dkim};
	spf=pass (zohomail.eu: domain of {signer} designates {ip} as permitted sender)  smtp.mailfrom=bounce@{signer};
	dmarc={dmarc} header.from=<info@{from}> (p=reject dis=none)
Return-Path: <bounce@{signer}>
Received: from {host} ({host} [{ip}]) by mx.zohomail.eu
	with SMTPS id 1734512407123456.7890123; Fri, 18 Dec 2026 10:00:07 +0100 (CET)
{sent})";

/// A header for each signature that it checked, the mail service's own among them.
constexpr auto gmx = R"(Return-Path: <bounce@{signer}>
Delivered-To: GMX delivery to {to}
Authentication-Results:  gmx.net; dkim={dkim} header.i=@{signer}
Authentication-Results:  gmx.net; dkim=pass header.i=@amazonses.com
Received: from {host} ([{ip}]) by mx-ha.gmx.net (mxgmx117
 [212.227.15.9]) with ESMTPS (Nemesis) id 1MxYzA-1a2B3c4D5e-00abCd for
 <{to}>; Fri, 18 Dec 2026 10:00:07 +0100
X-Spam-Flag: NO
X-UI-Filterresults: notjunk:1;V03:K0:Qz9Xk2Lb0mP8=:Qy7aW4nE1sZ0dR9vT6uH5jK3lM2nB1vC0xZ
{sent})";

// Like GMX's it reports DKIM only, so a stranger's mail can't show a failed DMARC check here, and
// the forgery test expects `is_forged` to be false. Two spaces stand before the id.
constexpr auto webde = R"(Return-Path: <bounce@{signer}>
Delivered-To: WEB.DE delivery to {to}
Authentication-Results:  web.de; dkim={dkim} header.i=@{signer}
Received: from {host} ([{ip}]) by mx-ha.web.de (mxweb111
 [212.227.15.17]) with ESMTPS (Nemesis) id 1N2aBc-1x2Y3z4W5v-00mNoP for
 <{to}>; Fri, 18 Dec 2026 10:00:07 +0100
X-UI-Filterresults: notjunk:1;V03:K0:Ab1Cd2Ef=:Qz9Xk2Lb0mP8Qy7aW4nE1sZ0dR9vT6u
{sent})";

/// Its own hops mix posteo.name and posteo.de, and one of them names an unknown host on its private network.
constexpr auto posteo = R"(Return-Path: <bounce@{signer}>
Delivered-To: {to}
Received: from proxy02.posteo.name ([127.0.0.1])
	by dovecot12.posteo.name (Dovecot) with LMTP id 8Jq6A9yKY2frWAIAkLtnJQ
	for <{to}>; Fri, 18 Dec 2026 10:00:08 +0100
Received: from proxy02.posteo.de ([127.0.0.1])
	by proxy02.posteo.name (Dovecot) with LMTP id 2Kx8CNyKY2dZbAEAGFAyLg
	; Fri, 18 Dec 2026 10:00:08 +0100
Received: from mailin02.posteo.de (unknown [10.0.0.62])
	by proxy02.posteo.de (Postfix) with ESMTPS id 4YH2kL1n5Kz11vM
	for <{to}>; Fri, 18 Dec 2026 10:00:08 +0100 (CET)
Received: from mx04.posteo.de (mailin02.posteo.de [127.0.0.1])
	by mailin02.posteo.de (Postfix) with ESMTPS id A1B2C3D4E5
	for <{to}>; Fri, 18 Dec 2026 10:00:08 +0100 (CET)
X-Virus-Scanned: amavisd-new at posteo.de
X-Spam-Flag: NO
X-Spam-Score: -0.099
X-Spam-Level: 
X-Spam-Status: No, score=-0.099 tagged_above=-1000 required=8
	tests=[DKIM_SIGNED=0.1, DKIM_VALID=-0.1, DKIM_VALID_AU=-0.1] autolearn=disabled
Authentication-Results: posteo.de; dmarc={dmarc} (p=reject dis=none) header.from={from}
Authentication-Results: posteo.de; spf=pass smtp.mailfrom={signer}
Authentication-Results: posteo.de;
	dkim={dkim} (2048-bit key) header.d={signer} header.i=@{signer} header.b=Ab1Cd2Ef;
	dkim-atps=neutral
Received: from {host} ({host} [{ip}])
	by mx04.posteo.de (Postfix) with ESMTPS id 4YH2kK6wS2z9rxL
	for <{to}>; Fri, 18 Dec 2026 10:00:07 +0100 (CET)
{sent})";

/// A home Postfix with OpenDKIM and OpenDMARC.
constexpr auto home_postfix = R"(Return-Path: <bounce@{signer}>
Delivered-To: {to}
Received: from mail.example.org
	by mail.example.org with LMTP
	id mEaKMdyKY2f0LQAAJsS+Ow
	(envelope-from <bounce@{signer}>)
	for <{to}>; Fri, 18 Dec 2026 10:00:08 +0100
Authentication-Results: mail.example.org; dmarc={dmarc} (p=reject dis=none) header.from={from}
Authentication-Results: mail.example.org;
	dkim={dkim} (2048-bit key; unprotected) header.d={signer} header.i=@{signer} header.a=rsa-sha256 header.s=s2048 header.b=Ab1Cd2Ef;
	dkim-atps=neutral
Received: from {host} ({host} [{ip}])
	(using TLSv1.3 with cipher TLS_AES_256_GCM_SHA384 (256/256 bits)
	 key-exchange X25519 server-signature RSA-PSS (2048 bits) server-digest SHA256)
	(No client certificate requested)
	by mail.example.org (Postfix) with ESMTPS id 4YH2kL3p9Tz4wXc
	for <{to}>; Fri, 18 Dec 2026 10:00:08 +0100 (CET)
{sent})";

/// A home server whose filter, in a container, hands each mail back to it.
constexpr auto home_container = R"(Return-Path: <bounce@{signer}>
Delivered-To: {to}
Received: from mail.example.org ([127.0.0.1])
	by mail.example.org with LMTP id cA1bD2eF3gH4iJ5kL6mN7o
	for <{to}>; Fri, 18 Dec 2026 10:00:09 +0100
Received: from mail.example.org (unknown [172.18.0.4])
	by mail.example.org (Postfix) with ESMTP id 4YH2kM0c3Lz1x2B
	for <{to}>; Fri, 18 Dec 2026 10:00:09 +0100 (CET)
X-Spam-Status: No, score=-0.1
Authentication-Results: mail.example.org;
	dkim={dkim} header.d={signer} header.s=s2048 header.b=Ab1Cd2Ef;
	dmarc={dmarc} (policy=reject) header.from={from};
	spf=pass (mail.example.org: domain of bounce@{signer} designates {ip} as permitted sender) smtp.mailfrom=bounce@{signer}
Received: from {host} ({host} [{ip}])
	by mail.example.org (Postfix) with ESMTPS id 4YH2kL3p9Tz4wXc
	for <{to}>; Fri, 18 Dec 2026 10:00:08 +0100 (CET)
{sent})";

/// Its filter writes its verdict after all that came with the mail.
constexpr auto mail_ru = R"(Received: by m.mail.ru with local (envelope-from <bounce@{signer}>)
	id 1tNvXq-00000001aB2-3cDe
	for {to}; Fri, 18 Dec 2026 12:00:08 +0300
Received: from [{ip}] (helo={host})
	by mx216.i.mail.ru with esmtps (envelope-from <bounce@{signer}>)
	id 1tNvXp-0000000GhI7-2jKl
	for {to}; Fri, 18 Dec 2026 12:00:07 +0300
{sent}X-Mailru-Intl-Transport: d,2b1e5ab
X-7564579A: B8F34718100C35BD
Authentication-Results: mxs.mail.ru; spf=pass (mx216.i.mail.ru: domain of {signer} designates {ip} as permitted sender) smtp.mailfrom=bounce@{signer} smtp.helo={host};
	 dkim={dkim} header.d={signer}; dmarc={dmarc} header.from=info@{from})";

/// The inbox of a server that no table knows, as its mail shows it: many senders' mail, each with its verdicts on top.
message::Inbox learned(std::string_view layout, std::string address)
{
    // Gathers what the mails have in common. It sees only headers and a sender for each mail,
    // never the server's name from this test.
    message::Learning learning;
    // The empty id does no harm, because `render` asks for a forgery only when a place is given,
    // and none is given here.
    const Stack stack{"learning", {}, "", std::string{layout}};
    // Forty mails from twelve senders: shop0 to shop3 write four times each, the other eight three
    // times. What stays the same across them all is the server's own writing.
    for (int n = 0; n < 40; ++n) {
        // The host and the signer use the same remainder, so each shop keeps its own pair: mail 14
        // comes from mail.shop2.example and is signed by shop2.example.
        const auto host = fmt::format("mail.shop{}.example", n % 12);
        const auto signer = fmt::format("shop{}.example", n % 12);
        const auto raw = render(stack, address, {host, "192.0.2.8", signer, "pass"}, "Hello", "Hi");
        learning.note(message::Headers{raw}, "news@" + signer);
    }
    // Calling `value()` requires that the mails yielded an id. The server is then built from that
    // learned id, not from the "mail.example.org" that `stacks()` lists for the forgeries.
    return {{std::move(address)}, message::server_writing(learning.server_id().value())};
}

// The id of an entry must be spelled as its layout writes it, or the forgeries would no longer
// imitate the provider. AOL's id therefore appears twice, once for the forger and once as the
// replacement in Yahoo's layout. iCloud writes a different id for each check, and the forger takes
// the DKIM one.
std::vector<Stack> stacks()
{
    // Built anew on each call, including the learning for the two home servers. The names and ids
    // are views of literals, so they stay valid in copies of a stack.
    return {
        {"Gmail", at_host("imap.gmail.com", "reader@gmail.com"), "mx.google.com", gmail},
        {"Outlook.com", {{"reader@outlook.com"}, message::server_named("Microsoft")}, "", outlook_com},
        {"Microsoft 365", at_host("outlook.office365.com", "reader@acme.example"), "", microsoft_365},
        {"Yahoo", at_host("imap.mail.yahoo.com", "reader@yahoo.com"), "atlas210.free.mail.bf1.yahoo.com", yahoo},
        {"AOL", at_host("imap.aol.com", "reader@aol.com"), "atlas112.aol.mail.bf1.yahoo.com",
         text::replace_all(yahoo, "atlas210.free.mail.bf1.yahoo.com", "atlas112.aol.mail.bf1.yahoo.com")},
        {"iCloud", at_host("imap.mail.me.com", "reader@icloud.com"), "dkim-verifier.icloud.com", icloud},
        {"Fastmail", at_host("imap.fastmail.com", "reader@fastmail.com"), "mx6.messagingengine.com", fastmail},
        {"Proton through its Bridge", at_host("127.0.0.1", "reader@proton.me"), "mail.protonmail.ch", proton},
        {"Zoho", at_host("imap.zoho.eu", "reader@zohomail.eu"), "mx.zohomail.eu", zoho},
        {"GMX", at_host("imap.gmx.net", "reader@gmx.de"), "gmx.net", gmx},
        {"web.de", at_host("imap.web.de", "reader@web.de"), "web.de", webde},
        {"Posteo", at_host("posteo.de", "reader@posteo.de"), "posteo.de", posteo},
        {"Mail.ru", at_host("imap.mail.ru", "reader@mail.ru"), "mxs.mail.ru", mail_ru},
        {"a home Postfix", learned(home_postfix, "reader@example.org"), "mail.example.org", home_postfix},
        {"a home server's container", learned(home_container, "reader@example.org"), "mail.example.org",
         home_container},
    };
}

// Neither the subject nor the body gives a date or a price. The expected "cancelled 12-18 €12.99"
// thus keeps the stored price and shows the day of the mail's Date header.
constexpr auto cancelled_subject = "Your subscription has been cancelled";
constexpr auto cancelled_body = "Your subscription has been cancelled. You won't be charged again.";
// Says nothing of a new price, so the change has to be found in the body.
constexpr auto receipt_subject = "Your receipt";
// Differs from the stored record in both price and day: €15.99 against €12.99, and January 18
// against January 10. The expected outcome shows whether both were taken over.
constexpr auto dearer_body = "Total paid: €15.99. Your monthly subscription renews on January 18, 2027.";
/// The reader's genuine cancellation and price change, as Netflix sends them.
constexpr std::pair<std::string_view, std::string_view> mails[] = {{cancelled_subject, cancelled_body},
                                                                   {receipt_subject, dearer_body}};

// GoogleTest makes a new fixture for each test, not for each turn of a loop inside one, so the
// tests clear the store themselves between mails.
class Providers : public EngineFixture {
protected:
    /// The reader's Netflix, found in mail that Netflix's signature proved.
    Trial store_netflix(std::string_view reader)
    {
        // The starting point for both tests: €12.99, ending on 2027-01-10. Both differ from what
        // the receipt says, so an update can't go unnoticed.
        auto record = with(subscription("Netflix", "2027-01-10", eur(1299)), [](Trial& t) {
            t.started_on = day("2026-12-10");
            t.source_message_id = "first@mailer.netflix.com";
            t.confidence = 0.9;
        });
        // The same address that the mail is rendered to, so the record and the mail speak of one
        // account.
        record.account_hint = std::string{reader};
        const auto id = add(record);
        // Records that the subscription was found in mail proved by netflix.com, the same domain
        // that `proven_sender` must give for the genuine mails.
        must(store::insert_event(store, id, EventKind::found, clock.utc_now(),
                                 {{"confidence", 0.9}, {"sender", "netflix.com"}, {"proof", "netflix.com"}}));
        // Read back from the store, so that a later `get` of an untouched record compares equal to
        // it.
        return get(id);
    }

    /// What the connector makes of the mail, after the engine has merged it.
    MailMessage receive(const std::string& raw, const message::Inbox& inbox)
    {
        // The inbox is used here and not later: the proof functions are handed the mail alone, so
        // what they need to know of the provider must already be in it.
        auto mail = message::from_rfc822(raw, "fallback", clock.utc_now(), inbox).value();
        std::vector<engine::FoundMail> page;
        // A mail in which nothing is found leaves the page empty, and the page is still committed.
        // The mail is copied into the page because the caller gets it back.
        if (auto finding = detect::analyze(mail, Reach::subscriptions, clock.utc_now()))
            page.push_back({mail, std::move(*finding)});
        // Commits at once, so the caller can read the effect from the store as soon as this
        // returns.
        must(engine.commit_page(source, page, "place"));
        return mail;
    }

    /// "status end price" of the record.
    static std::string outcome(const Trial& record)
    {
        // Puts the fields that a mail may change into one string, so a failed comparison shows
        // them all together.
        auto shown = fmt::format("{}", name_of(record.status));
        // The closing day wins over the end day if both are set. `substr(5)` cuts the year and its
        // hyphen: "2026-12-18" becomes "12-18".
        if (const auto day = record.closed_on ? record.closed_on : record.ends_on)
            shown += ' ' + iso::format(*day).substr(5);
        // A record without a price simply ends after the day, or after the status if it has no day
        // either.
        if (const auto price = money::of_trial(record))
            shown += ' ' + money::format(*price);
        return shown;
    }

    // Events refer to a trial by its id, so they are deleted before the trials. The statements
    // name no other table, and `source` is used again in the next round.
    void start_over() { must(store.execute("DELETE FROM events; DELETE FROM trials")); }

    // Connected while the fixture is constructed, after its base class and before any `SetUp`
    // runs, so once for each test.
    SourceId source = connect("thunderbird");
};

// Each provider gets the cancellation and the receipt separately, each against a fresh record. The
// mail must be proved as Netflix's and then change that record directly, without adding a second
// one.
TEST_F(Providers, TheReadersGenuineMailActsWithNoQuestion)
{
    for (const auto& stack : stacks()) {
        const auto reader = stack.inbox.addresses.front();
        // In the order of `mails`: the cancellation first, then the receipt.
        const std::string_view expected[] = {"cancelled 12-18 €12.99", "active 01-18 €15.99"};
        for (std::size_t n = 0; n < 2; ++n) {
            // Without this the receipt would meet the record that the cancellation had just
            // closed.
            start_over();
            const auto netflix = store_netflix(reader);
            const auto mail =
                receive(render(stack, reader, from_netflix, mails[n].first, mails[n].second), stack.inbox);
            // The proof names the signing domain, netflix.com, not the mailer.netflix.com of the
            // From line.
            EXPECT_EQ(proof::proven_sender(mail), "netflix.com") << stack.name;
            EXPECT_TRUE(mail.to_identity) << stack.name;
            // A second record would be a question to the reader, or a duplicate. As an ASSERT it
            // ends the whole test, so the stacks after it are not tried.
            ASSERT_EQ(records().size(), 1U) << stack.name << ": no question";
            // Looked up by the old id, so the stored record itself must have changed, not one put
            // in its place.
            EXPECT_EQ(outcome(get(netflix.id)), expected[n]) << stack.name << ": " << mails[n].first;
        }
    }
}

// Fifteen stacks, five placings, two strangers and two mails make 300 cases, each starting from a
// fresh store. The mail texts are those of the genuine test, so only the proof can make the
// difference.
TEST_F(Providers, AStrangersForgeriesInEveryPlaceChangeNothing)
{
    // No forgery at all comes first, to show that the provider's own verdicts suffice, then each
    // place alone, then all three at once.
    const std::vector<std::vector<Place>> placings = {
        {}, {Place::first}, {Place::among}, {Place::last}, {Place::first, Place::among, Place::last}};
    for (const auto& stack : stacks())
        for (const auto& placing : placings)
            for (const auto* const sending : {&from_stranger, &from_unchecked_stranger})
                for (const auto& [subject, body] : mails) {
                    // Carries all that varies between the loops. The DMARC word is needed because
                    // the two strangers are otherwise the same.
                    const auto name =
                        fmt::format("{}, {}, DMARC {}: {}", stack.name, placed(placing), sending->dmarc, subject);
                    // Clears the question that the mail before may have left, which would
                    // otherwise count towards the limit below.
                    start_over();
                    const auto reader = stack.inbox.addresses.front();
                    const auto netflix = store_netflix(reader);
                    const auto mail = receive(render(stack, reader, *sending, subject, body, placing), stack.inbox);
                    // The stranger's signature does verify, but for stranger.example. With Netflix
                    // in the From line that proves no sender, whatever the forged headers claim.
                    EXPECT_EQ(proof::proven_sender(mail), std::nullopt) << name;
                    // Where the server checks DMARC, and the forgeries leave its verdict to be found, it says what it
                    // is.
                    const bool found = placing.empty() || stack.inbox.server->layout.shape != message::Shape::alone;
                    // Three things must hold for the mail to count as forged: the real verdict can
                    // be found, it is "fail", and the layout reports DMARC at all. The last is
                    // looked up in the unfilled layout, so for GMX and web.de the answer is false.
                    // It is false for the stranger with "none" too, although nothing is proved
                    // there either. The shape is read from the inbox's server, so each stack needs
                    // one.
                    EXPECT_EQ(proof::is_forged(mail),
                              found && sending->dmarc == "fail" && text::contains(stack.layout, "dmarc={dmarc}"))
                        << name;
                    // Compares whole records, so a change to a field that `outcome` doesn't show
                    // would fail as well.
                    EXPECT_EQ(get(netflix.id), netflix) << name;
                    // The reader's own record and at most one new one. None is fine too, as the
                    // engine need not ask.
                    EXPECT_LE(records().size(), 2U) << name << ": one question at most";
                    // Whatever was added may only be waiting for the reader or already dismissed.
                    // An unproved mail must not create an active or cancelled subscription.
                    for (const Trial& record : records())
                        EXPECT_TRUE(record.id == netflix.id || record.status == detected || record.status == dismissed)
                            << name;
                }
}

} // namespace
} // namespace keldora::test
