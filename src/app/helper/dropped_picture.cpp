/*
 * Turns a dropped picture into a guess for the form. The helper reads the words, which are then
 * treated as a mail without a sender, so that the detection rules for mail can work on them. Where
 * the rules find no trial, looser ones fill in, and the model is asked if the finding still needs
 * a check. All of it runs in a task, and the pages follow it through `picture` events.
 */
#include "app/helper/dropped_picture.hpp"

#include "app/app.hpp"
#include "app/helper/helper_process.hpp"
#include "base/json.hpp"
#include "base/text.hpp"
#include "detect/catalogue.hpp"
#include "detect/end_date.hpp"
#include "detect/extract.hpp"
#include "detect/model_check.hpp"
#include "detect/prices.hpp"
#include "detect/quick.hpp"

namespace keldora::app {
namespace {

constexpr std::chrono::seconds reading_limit{30};

Result<std::string> words_in(const std::filesystem::path& picture, const App& app, const std::stop_token& stop)
{
    const auto helper = platform::helper_path(app.program);
    if (!helper)
        return fail("Pictures can only be read in the real app.");

    const Json request{{"cmd", "read_picture"}, {"path", picture.string()}};
    const auto answer = platform::ask_helper_once(*helper, request, reading_limit, stop);
    if (!answer)
        return fail("Keldora couldn't read that. Drop a screenshot or a photo.");

    // An answer without the field and one with only blanks end in the same message.
    std::string words{text::trim(json::field<std::string>(*answer, "text").value_or(""))};
    if (words.empty())
        return fail("There's no readable text in that picture.");
    return words;
}

/// The user has said that this is a trial, so any price and end will do where the rules see none.
detect::Finding bare_facts(const detect::Reading& reading)
{
    detect::Finding finding;
    if (const auto price = prices::find_price(reading.text)) {
        finding.price = price->amount;
        finding.billing_period = price->period;
    }
    // An end before the day of reading is dropped, but one on that very day counts.
    if (const auto end = dates::find_end(reading.text, reading.day); end && end->day >= reading.day)
        finding.ends_on = end->day;
    return finding;
}

quick::QuickGuess guess_from(const std::string& words, App& app, const std::stop_token& stop)
{
    // The present stands in for the time of receipt, and so becomes the day that ends are compared
    // with.
    const MailMessage mail{.text = words, .received = app.clock.utc_now()};
    const detect::Reading reading{mail};
    auto found = extract::find_trial(reading);
    detect::Finding finding = found ? std::move(*found) : bare_facts(reading);

    // The rules would take the name from a sender, and a picture has none.
    const catalogue::Service* const service = catalogue::named_in(reading.normalised);
    // This replaces any name the rules came up with, even by an empty one when the catalogue knows
    // none.
    finding.service = service ? service->name : "";

    // One mail goes in, and `front` relies on the judge returning an entry for each mail, if only
    // an empty one.
    if (detect::needs_model_check(finding, mail))
        if (const auto opinion = app.judge.judge({&mail, 1}, stop).front())
            detect::apply_extraction(finding, *opinion, mail);

    // The name comes from the catalogue alone, whatever the model said. A billing period means
    // nothing without a price, so it goes too.
    return {
        .service = service ? std::optional{service->name} : std::nullopt,
        .started_on = finding.started_on,
        .ends_on = finding.ends_on,
        .price = finding.price,
        .billing_period = finding.price ? finding.billing_period : std::nullopt,
    };
}

void read_picture(App& app, const std::filesystem::path& path, const std::stop_token& stop)
{
    app.shell.emit("picture", "reading");
    const auto words = words_in(path, app, stop);
    app.shell.emit("picture", words ? Json(guess_from(*words, app, stop)) : Json(words.error()));
}

} // namespace

void read_when_dropped(App& app)
{
    app.on.file_dropped.add([&app](const std::filesystem::path& path) {
        // The path is copied, as the handler only has a reference and the task can outlast the
        // call.
        app.tasks.start("picture", [&app, path](const std::stop_token& stop) { read_picture(app, path, stop); });
    });
}

} // namespace keldora::app
