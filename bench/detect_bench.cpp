/*
 * Weighs and times the phrase lists and the whole mail analysis, and reports each figure against a
 * budget or a reference. The memory row goes first, because matching fills the patterns' caches:
 * after the timing rows, that growth would already be in its starting figure. The two timing rows
 * then compare the lists with plain RE2, and the analysis with itself at half the size.
 */
#include "detect/analyze.hpp"
#include "detect/mail_text.hpp"
#include "detect/phrases.hpp"
#include "ratio.hpp"

#include <benchmark/benchmark.h>
#include <re2/re2.h>

#include <deque>

namespace {

using namespace keldora;
using namespace keldora::phrases;

// The row in `phrase_lists` says "Twenty" in its text, so it has to change with this array.
const std::array lists{&UNSUBSCRIBE,   &TRIAL,         &FREE_TODAY,  &ZERO_AMOUNT,   &FREE_WORDS,
                       &FIRST_PAYMENT, &CANCEL_BEFORE, &PRICE_AFTER, &WELCOME,       &PAID,
                       &RENEWAL,       &NEWSLETTER,    &OFFER,       &TRIAL_RUNNING, &YOUR_TRIAL,
                       &COME_BACK,     &RECEIPT,       &CANCELLED,   &TRIAL_ENDED,   &NOT_A_PURCHASE};

std::string repeated(std::string_view piece, std::size_t bytes)
{
    std::string text;
    // Adds whole pieces only, so no character is cut: "€" takes 3 bytes, and 8192 gives 2730 of
    // them, or 8190 bytes. An empty piece would never end the loop.
    while (text.size() + piece.size() <= bytes)
        text += piece;
    return text;
}

/// Says nothing that any list knows, so that each has to read it to the end.
std::string ordinary_mail()
{
    return repeated("The harbour path reopened on Monday, and 240 walkers came. Zoë brought crêpes — “délicieux”, "
                    "said Jürgen. Photos from the north pier are in the club's album. ",
                    8192);
}

void analyze(const std::string& body)
{
    const MailMessage mail{.subject = "Your free trial subscription ends on 14 March for €5 a month", .text = body};
    benchmark::DoNotOptimize(detect::analyze(mail, Reach::subscriptions, mail.received));
}

void memory_when_warm()
{
    const double before = bench::megabytes("VmRSS:");
    for (const auto* body : {"Your trial has started. After 14 days you will be charged $9.99 per month.",
                             "Ihre Testphase endet am 07.04.2026. Danach kostet das Abo 9,99 Euro pro Monat.",
                             "आपका ट्रायल 24 मार्च को समाप्त होगा। इसके बाद ₹199 प्रति माह चार्ज किया जाएगा।",
                             "تنتهي فترتك التجريبية في 24 مارس. بعد ذلك سيتم خصم 29 ريال شهريا."}) {
        const auto whole = body + ordinary_mail();
        analyze(whole);
        // Runs each list directly too, so that none stays cold, whichever of them the analysis
        // reaches.
        for (const Pattern* list : lists)
            benchmark::DoNotOptimize(list->matches(whole));
    }
    bench::report({"Compiled patterns, warm, against their budget", bench::megabytes("VmRSS:") - before, 60, "MB"});
}

void phrase_lists()
{
    RE2::Options options;
    options.set_case_sensitive(false);
    options.set_max_mem(24 << 20);
    // An RE2 can be neither copied nor moved, and a deque grows without moving its elements.
    std::deque<RE2> plain;
    for (const Pattern* list : lists)
        plain.emplace_back(list->source(), options);

    const auto mail = ordinary_mail();
    const auto recoded = [&] {
        // Built inside the timed work, so the cost of preparing the text counts once for all the
        // lists.
        const pattern::Text text{mail};
        for (const Pattern* list : lists)
            benchmark::DoNotOptimize(list->matches(text));
    };
    const auto reference = [&] {
        for (const RE2& list : plain)
            benchmark::DoNotOptimize(RE2::PartialMatch(mail, list));
    };
    bench::report({"Twenty phrase lists on 8 KiB, against plain RE2", bench::milliseconds(recoded, 200),
                   bench::milliseconds(reference, 200), "ms", 1.5});
}

void hostile_texts()
{
    const std::pair<std::string_view, std::string_view> texts[] = {
        {"one long word", "a"}, {"digits", "1"}, {"spaces", " "}, {"currency signs", "€"}, {"amounts", "1 € "}};
    for (const auto& [name, piece] : texts) {
        const auto time = [unit = piece](std::size_t bytes) {
            // The capture builds the body before the clock starts, leaving only the analysis in
            // the figure.
            return bench::milliseconds([body = repeated(unit, bytes)] { analyze(body); }, 30);
        };
        // Linear work gives a ratio of about 2 for twice the text, and quadratic work about 4, so
        // 2.2 leaves room for noise alone.
        bench::report({fmt::format("Analysing 8 KiB of {}, against 4 KiB", name), time(8192), time(4096), "ms", 2.2});
    }
}

} // namespace

int main()
{
    memory_when_warm();
    phrase_lists();
    hostile_texts();
}
