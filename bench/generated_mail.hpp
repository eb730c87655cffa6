#pragma once

/// A year of someone's mail. Half of it is plain text of 2 to 8 KB; the other half comes with an
/// HTML twin of 10 to 40 KB, as newsletters and shops send it. Nearly all of it shows nothing.

#include "base/calendar.hpp"
#include "base/text.hpp"

#include <fmt/core.h>

#include <random>
#include <string>

namespace keldora::bench {

struct Letter {
    std::string sender;
    std::string subject;
    std::string opening;
};

/// In each hundred: a trial, two receipts, five adverts for a trial, twelve orders, and eighty others.
inline Letter letter(std::size_t number)
{
    const auto kind = number % 100;
    if (kind == 0)
        return {fmt::format("Trying{}", number), "Your free trial has started",
                "Your 30-day free trial has started. After that you will be charged €9.99 per month."};
    if (kind < 3)
        return {
            fmt::format("Paying{}", number % 2000), "Your receipt",
            fmt::format("Total paid: €12.99. Your monthly Paying{} subscription renews automatically.", number % 2000)};
    if (kind < 8)
        return {"Streambox", "Try it free for a month", "Start your free trial today. Then €7.99/month. Unsubscribe"};
    if (kind < 20)
        return {"Shop", fmt::format("Your order {} is on its way", number),
                "2 items, total €48.50, delivery by Friday."};
    return {fmt::format("Club{}", number % 70), "News from the harbour", "Dear all,"};
}

inline std::string paragraph(std::minstd_rand& random)
{
    // Drawn at random, each word turns up in nearly every mail, so none is one that the rules look for: with "plan",
    // every letter would name a subscription's plan, as only a few real ones do.
    static const auto words = text::words(
        "the harbour path reopened on Monday and 240 walkers came to see our new pier while Zoë brought crêpes for "
        "everyone who helped with this year's programme so please send your photos by 14 March if you would like "
        "them in the album because next week we meet at 7 to talk about parking tickets music and a summer market");
    std::string written;
    for (std::size_t count = 1; count <= 40; ++count)
        written.append(words[random() % words.size()]).append(count % 10 == 0 ? ".\n" : " ");
    return written;
}

/// Without breaking long lines, which no reader minds.
inline std::string quoted_printable(std::string_view bytes)
{
    constexpr std::string_view digits = "0123456789ABCDEF";
    std::string encoded;
    encoded.reserve(bytes.size() + bytes.size() / 8);
    for (const char byte : bytes) {
        const auto value = static_cast<unsigned char>(byte);
        if (byte != '=' && value < 0x80) {
            encoded += byte;
            continue;
        }
        encoded += '=';
        encoded += digits[value >> 4];
        encoded += digits[value & 0xF];
    }
    return encoded;
}

inline std::string part(std::string_view subtype, std::string_view content)
{
    return fmt::format("Content-Type: text/{}; charset=utf-8\nContent-Transfer-Encoding: quoted-printable\n\n{}\n",
                       subtype, quoted_printable(content));
}

inline std::string table_row(std::string_view content, std::size_t link)
{
    return fmt::format(
        R"(<tr><td align="center" style="padding:0 24px;background-color:#ffffff;border-collapse:collapse">
<table role="presentation" width="100%" cellpadding="0" cellspacing="0" border="0" style="max-width:600px;margin:0 auto">
<tr><td style="font-family:Helvetica,Arial,sans-serif;font-size:16px;line-height:24px;color:#222222;padding:12px 0">
<img src="https://images.example/newsletter/2026/{1}.png" width="552" alt="" style="display:block;border:0;width:100%">
<p style="margin:0 0 16px;mso-line-height-rule:exactly">{0}&nbsp;</p>
<a href="https://click.example/?campaign=weekly&amp;recipient=3f9a1c77e2b04d58&amp;link={1}" target="_blank"
style="display:inline-block;padding:12px 20px;border-radius:6px;background:#3355ff;color:#ffffff">Read more</a>
</td></tr></table></td></tr>
)",
        content, link);
}

/// One entry of an mbox file.
inline std::string generated_mail(std::size_t number, Day sent)
{
    const auto [sender, subject, opening] = letter(number);
    std::minstd_rand random{number + 1};
    auto plain = opening + "\n\n";
    auto rows = table_row(opening, 0);
    for (std::size_t count = 9 + random() % 28; count > 0; --count) {
        const auto words = paragraph(random);
        plain += words + '\n';
        rows += table_row(words, count);
    }

    auto mail = fmt::format("From - Mon Jan  5 09:00:00 2026\nAuthentication-Results: mx.google.com; dkim=pass "
                            "header.d={1}.example\nMessage-ID: <{0}@{1}.example>\nFrom: {1} <mail@{1}.example>\n"
                            "To: me@gmail.com\nDate: {2} {3:.3} {4} 09:00:00 +0000\nSubject: {5}\nMIME-Version: 1.0\n",
                            number, sender, day_of_month(sent), month_name(sent), year_of(sent), subject);
    for (int hop = 0; hop < 12; ++hop)
        mail += "Received: from relay.example by mx.google.com\n\twith ESMTPS; Mon, 5 Jan 2026 09:00:00 +0100\n";
    if ((number + number / 100) % 2 == 0)
        return mail + part("plain", plain) + '\n';
    return mail + "Content-Type: multipart/alternative; boundary=twin\n\n--twin\n" + part("plain", plain) + "--twin\n" +
           part("html", "<html><body><table>" + rows + "</table></body></html>") + "--twin--\n\n";
}

} // namespace keldora::bench
