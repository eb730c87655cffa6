/*
 * Reads requests line by line, carries each out and writes the outcome back as a line of JSON.
 * `run` parses and writes, `carry_out` picks the work by `cmd`, and `answer_to` folds success and
 * failure alike into an `Answer`, so a failed command doesn't end the loop. Nothing is kept here
 * from one request to the next.
 */
#include "helper/pipe.hpp"

#include "base/json.hpp"
#include "helper/errors.hpp"
#include "helper/model/judge.hpp"
#include "helper/picture/words.hpp"
#include "helper/protocol.hpp"
#include "helper/widget_reload.hpp"

namespace keldora::helper::pipe {
namespace {

// In characters of a mail's body. The second try is for a model whose context the first overflows.
constexpr std::size_t first_budget = 3500;
constexpr std::size_t second_budget = 1200;

Result<Answer> extract(const std::optional<Request::Email>& email, const LanguageModel& language_model)
{
    if (!email)
        return fail(errors::value_not_found);
    // A model that can't be used is no failure here: the answer has a status and no error, so it
    // goes out with `ok` true and no `result`.
    if (language_model.availability() != Availability::available)
        return Answer{.status = "unavailable"};

    auto reading = model::judge(language_model, *email, first_budget);
    // Any failure of the first try leads here, not only an overflow, and its error is dropped: the
    // caller sees the second one's.
    if (!reading)
        reading = TRY(model::judge(language_model, *email, second_budget));
    return Answer{.result = *reading};
}

Result<Answer> read_picture(const std::optional<std::string>& path)
{
    if (!path)
        return fail(errors::value_not_found);
    auto text = TRY(picture::words(*path));
    return Answer{.text = std::move(text)};
}

Result<Answer> carry_out(const Request& request, const LanguageModel& model)
{
    if (request.cmd == "ai_status")
        return Answer{.status = std::string{name_of(model.availability())}};
    if (request.cmd == "extract")
        return extract(request.email, model);
    if (request.cmd == "read_picture")
        return read_picture(request.path);
    if (request.cmd == "reload_widget")
        return reload_widgets().map([] { return Answer{}; });
    return fail("unknown command");
}

Answer answer_to(const Request& request, const LanguageModel& model)
{
    const auto outcome = carry_out(request, model);
    Answer answer = outcome ? *outcome : Answer{.error = outcome.error()};
    // Set last because no answer built above carries an id, and a failure needs it as well.
    answer.id = request.id;
    return answer;
}

} // namespace

void run(std::istream& requests, const FileDescriptor& answers, const LanguageModel& model)
{
    for (std::string line; std::getline(requests, line);) {
        const auto request = json::parse_as<Request>(line);
        if (request && !answers.write_all(json::write(answer_to(*request, model)) + '\n'))
            return;
    }
}

} // namespace keldora::helper::pipe
