#include "detect/merchant.hpp"

#include "base/text.hpp"
#include "base/url.hpp"
#include "detect/catalogue.hpp"
#include "detect/dates.hpp"
#include "detect/prices.hpp"
#include "detect/sender.hpp"

#include <algorithm>

namespace keldora::subs {
namespace {

using pattern::Pattern;
using Lines = std::vector<std::string_view>;

constexpr std::string_view app_store = "apple.com";
constexpr std::string_view google_play = "google.com";
constexpr std::string_view processors[] = {
    app_store,       google_play,     "paypal.com",  "paypal.de",     "paypal.fr",      "paypal.es",
    "paypal.co.uk",  "paypal.com.br", "stripe.com",  "paddle.com",    "fastspring.com", "lemonsqueezy.com",
    "2checkout.com", "gumroad.com",   "patreon.com", "chargebee.com", "recurly.com",
};

// The lines of an App Store receipt's item.
constinit const Pattern STORE_HEADING{R"(\bapp store\b)"};
constinit const Pattern PLAN_LINE{
    R"(^(?:monthly|yearly|annual|weekly|mensal|anual|mensual|mensuel|annuel|monatlich|jährlich))"};
/// When what was bought renews, in the languages that the store writes.
constinit const Pattern RENEWS{
    R"(\b(?:renews|renouvel\w*|se renueva|renovaci[óo]n|renova(?:-se)?|renovação|verlänger\w*)\b|)"
    R"(रिन्यू|नवीनीकरण|يتجدد|تجديد)"};
constinit const Pattern TAGLINE{R"( [-—|] |: )"};

constinit const Pattern SKIP_LINE{R"(^(?:visa|mastercard|amex|app store|billed to|.*@|.*\.{3,}|\d))"};
constinit const Pattern STORE_LINE{R"(^(.{2,80}?) \((?:by|de|von|par|por) [^)]+\).*\d)"};
constinit const Pattern COMPANY_END{R"((?:\.com)?(?:,? (?:inc|llc|ltd|gmbh|limited|corp)\.?)+$)"};

constinit const Pattern MERCHANT_IN_TEXT{
    R"(\b(?:subscription|assinatura|suscripción|abonnement|abo) (?:from|to|de|von|à) (.{2,50}?) (?:on|no|)"
    R"(en|sur|bei|auf) Google Play)"};

// Subjects that name the merchant.
constinit const Pattern YOUR_RECEIPT_FROM{
    R"(^Your (?:\w+ )?(?:receipt|invoice|payment)(?: for| from| to)? (.{2,50}?)(?: subscription|)"
    R"( membership| #.*)?$)"};
constinit const Pattern NAME_THEN_INVOICE{
    R"(^([^:]{2,50}): (?:your|an?|a sua|o seu|su|tu|votre|ihre|deine) (?:invoice|receipt|fatura|recibo|)"
    R"(factura|facture|rechnung)\b)"};
constinit const Pattern PAYMENT_TO{R"(^Receipt for your payment to (.{2,50}?)$)"};
constinit const Pattern YOUR_SUBSCRIPTION{R"(^Your (.{2,50}?) (?:subscription|membership|purchase|receipt|invoice)\b)"};

constinit const Pattern PAYPAL_RECEIPT{
    R"(^(?:receipt for your payment to|recibo (?:do|pelo) (?:seu |teu )?pagamento (?:a|à|para)|)"
    R"(recibo de (?:tu|su) pago a|reçu (?:de|pour) votre paiement à|beleg (?:für|über) (?:ihre|)"
    R"(deine) zahlung an) (.{2,60})$)"};
constinit const Pattern COMPANY_WORDS{
    R"(^(?:[ ,.]+(?:international|europe|ireland|global|technolog\w+|labs?|media|music|entertainment|)"
    R"(services|premium|ab|a/s|as|oy|ag|se|b\.?v|n\.?v|s\.?a|s\.?l|s\.?a\.?r\.?l|s\.?a\.?s|gmbh|inc|llc|)"
    R"(ltd|limited|corp|co|pbc|plc|pty))*[ .]*$)"};

// Each way of finding the name gives an empty text when it finds none.

Lines body_lines(std::string_view body)
{
    Lines lines;
    for (const auto line : text::split(body, '\n'))
        if (const auto trimmed = text::trim(line); !trimmed.empty())
            lines.push_back(trimmed);
    return lines;
}

std::string_view labelled(const Lines& lines)
{
    for (const auto* label : {"App", "Content Provider"}) {
        const auto found =
            std::ranges::find_if(lines, [&](auto l) { return text::equal_ignoring_ascii_case(l, label); });
        if (lines.end() - found >= 2)
            return found[1].substr(0, found[1].find(" - "));
    }
    return {};
}

/// A line that holds an amount and nothing else.
bool is_price(std::string_view line)
{
    const auto plain = detect::normalise(line);
    const pattern::Text text{plain};
    const auto amounts = prices::candidates(text);
    return amounts.size() == 1 && text::trim(plain.substr(0, amounts.front().start)).empty() &&
           text::trim(plain.substr(amounts.front().end)).empty();
}

/// The item's lines are the app, what was bought in it and its period or renewal. The store writes the price beside
/// the app, which may come as a line of its own between them.
std::string_view above_the_plan(const Lines& lines)
{
    const auto plan = std::ranges::find_if(
        lines, [](auto line) { return PLAN_LINE.matches(line) || RENEWS.matches(detect::normalise(line)); });
    std::string_view named;
    int names = 0;
    for (auto line = plan; plan != lines.end() && line != lines.begin() && names < 2;) {
        if (is_price(*--line))
            continue;
        if (SKIP_LINE.matches(*line))
            break;
        named = *line;
        ++names;
    }
    return named;
}

/// Where the first item after the store's heading lies: from the heading up to when what was bought renews.
std::optional<std::pair<std::size_t, std::size_t>> first_item(const pattern::Text& text, Day day)
{
    const auto heading = STORE_HEADING.find(text);
    if (!heading)
        return std::nullopt;
    std::size_t end = text.str().size();
    if (const auto renews = RENEWS.find(text.window(heading->end)))
        end = renews->start;
    // Some languages name the day first: "18 जनवरी 2027 को रिन्यू होगा".
    const auto dates = dates::find_all(text, day);
    if (const auto date = std::ranges::find_if(dates, [&](const auto& d) { return d.start >= heading->end; });
        date != dates.end())
        end = std::min(end, date->start);
    return std::pair{heading->end, end};
}

/// The app of the first item after the store's heading, in a receipt whose lines have run together, as a table's do
/// when it is turned into text: the app, its price, what was bought in it, and when that renews. The price and the
/// line breaks that are left still part them.
std::string in_the_store_item(const detect::Reading& reading, const Lines& lines)
{
    std::string body;
    for (const auto line : lines)
        body.append(detect::normalise(line)).push_back('\n');
    const pattern::Text text{body};
    const auto item = first_item(text, reading.day);
    if (!item)
        return {};

    std::vector<std::string_view> pieces;
    const auto add_pieces = [&](std::size_t from, std::size_t to) {
        for (const auto piece : text::split(std::string_view{body}.substr(from, to - from), '\n'))
            if (!text::trim(piece).empty())
                pieces.push_back(text::trim(piece));
    };
    auto [start, end] = *item;
    for (const auto& amount : prices::candidates(text))
        if (amount.start >= start && amount.end <= end) {
            add_pieces(start, amount.start);
            start = amount.end;
        }
    add_pieces(start, end);
    // The last two are the app and what was bought in it; a lone one is the app.
    return pieces.empty() ? "" : std::string{pieces.size() >= 2 ? pieces.end()[-2] : pieces.back()};
}

/// "Fantastical - Calendar & Tasks" is Fantastical: a store's listing follows the app's name with what it does.
std::string without_tagline(std::string_view listed)
{
    auto name = detect::normalise(listed);
    if (const auto tagline = TAGLINE.find(name); tagline && tagline->start > 0)
        name.resize(tagline->start);
    return name;
}

/// The app that an App Store receipt is for: not what was bought in it, which is named after its plan.
std::string in_the_app_store(const detect::Reading& reading, const Lines& lines)
{
    auto app = in_the_store_item(reading, lines);
    return without_tagline(app.empty() ? above_the_plan(lines) : app);
}

/// "Premium (Example Video) (by Example Ltd) 9,99 €"
std::string_view in_the_item(const Lines& lines)
{
    for (const auto line : lines) {
        if (const auto match = STORE_LINE.find(line)) {
            const auto item = (*match)[1];
            const auto open = item.rfind('(');
            const bool bracketed = item.ends_with(')') && open != std::string_view::npos;
            return bracketed ? item.substr(open + 1, item.size() - open - 2) : item;
        }
    }
    return {};
}

std::string_view in_the_text(const detect::Reading& reading)
{
    const auto match = MERCHANT_IN_TEXT.find(reading.text);
    return match ? (*match)[1] : "";
}

std::string_view in_the_subject(const detect::Reading& reading)
{
    for (const Pattern* form : {&YOUR_RECEIPT_FROM, &NAME_THEN_INVOICE, &PAYMENT_TO, &YOUR_SUBSCRIPTION})
        if (const auto match = form->find(reading.subject))
            return (*match)[1];
    return {};
}

std::string_view known_in_the_text(const detect::Reading& reading)
{
    const auto* const named = catalogue::named_in(reading.normalised);
    return named && named != reading.sender ? std::string_view{named->name} : "";
}

bool is_platform(std::string_view name)
{
    auto lowered = text::lower(name);
    if (lowered.ends_with(".com"))
        lowered.resize(lowered.rfind('.'));
    return text::is_one_of(lowered, {"apple", "google", "google play", "paypal", "stripe", "paddle", "patreon"});
}

std::string cleaned(std::string_view name)
{
    const auto bare = COMPANY_END.remove_all(text::trim(name));
    return std::string{text::first_characters(text::trim(text::strip(text::trim(bare), "\".,:-")), 60)};
}

/// The catalogue's service that a merchant's name gives, with only the words of a company's legal name after it:
/// "Spotify AB" is Spotify.
const catalogue::Service* known_merchant(std::string_view merchant)
{
    for (std::string_view words = merchant;; words = words.substr(0, words.rfind(' '))) {
        if (const auto* service = catalogue::find(words))
            return COMPANY_WORDS.matches(merchant.substr(words.size())) ? service : nullptr;
        if (words.rfind(' ') == std::string_view::npos)
            return nullptr;
    }
}

} // namespace

std::string merchant_name(const detect::Reading& reading)
{
    const auto domain = extract::domain_of(reading.mail.from_address);
    const auto sent_by = [&](std::string_view processor) { return url::is_in_domain(domain, processor); };
    if (std::ranges::none_of(processors, sent_by))
        return extract::service_name(reading.mail);

    const auto lines = body_lines(reading.mail.text);
    const auto app = sent_by(app_store) ? in_the_app_store(reading, lines) : "";
    const std::string_view candidates[] = {
        labelled(lines),
        app,
        sent_by(google_play) ? in_the_item(lines) : "",
        in_the_text(reading),
        in_the_subject(reading),
        reading.mail.from_name,
        known_in_the_text(reading),
    };
    for (const auto candidate : candidates) {
        if (const auto name = cleaned(candidate); !name.empty() && !is_platform(name)) {
            const auto* const known = known_merchant(name);
            return known && !is_platform(known->name) ? known->name : name;
        }
    }
    return extract::service_name(reading.mail);
}

bool renews_in_the_app_store(const detect::Reading& reading)
{
    if (!url::is_in_domain(extract::domain_of(reading.mail.from_address), app_store))
        return false;
    const auto heading = STORE_HEADING.find(reading.text);
    return heading && RENEWS.matches(reading.text.window(heading->end));
}

const catalogue::Service* paid_through_wallet(const detect::Reading& reading)
{
    const auto domain = extract::domain_of(reading.mail.from_address);
    if (std::ranges::count(text::split(domain, '.'), "paypal") == 0)
        return nullptr;
    const auto receipt = PAYPAL_RECEIPT.find(reading.subject);
    const auto merchant = receipt ? text::trim((*receipt)[1]) : "";
    return known_merchant(merchant);
}

} // namespace keldora::subs
