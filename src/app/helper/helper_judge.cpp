/*
 * Puts a batch of mails to the language model, one after another, through a single helper process.
 * The helper is asked first whether it has a model at all, and if not, no mail is sent to it.
 */
#include "app/helper/helper_judge.hpp"

#include "app/helper/helper_process.hpp"
#include "base/json.hpp"
#include "detect/mail_text.hpp"

namespace keldora::app {
namespace {

constexpr std::chrono::seconds status_limit{10};

bool has_model(HelperProcess& helper)
{
    const auto answer = helper.ask({{"cmd", "ai_status"}}, status_limit);
    return answer && json::member(*answer, "status") == "available";
}

Json extract_request(const MailMessage& mail)
{
    const Json email{
        {"from", fmt::format("{} <{}>", mail.from_name, mail.from_address)},
        {"subject", mail.subject},
        {"body", detect::text_of(mail)},
        {"sent", detect::received_day(mail)},
    };
    return {{"cmd", "extract"}, {"email", email}};
}

std::optional<TrialExtraction> extraction_in(const Json& answer)
{
    // A result that is missing, unreadable or null comes out as the same empty entry.
    return json::field<std::optional<TrialExtraction>>(answer, "result").value_or(std::nullopt);
}

} // namespace

std::vector<std::optional<TrialExtraction>> HelperJudge::judge(std::span<const MailMessage> mails, std::stop_token stop)
{
    // Sized in advance, so that each reading keeps the index of its mail whatever fails.
    std::vector<std::optional<TrialExtraction>> readings(mails.size());
    auto helper = HelperProcess::start(helper_, std::move(stop));
    if (!helper || !has_model(*helper))
        return readings;

    for (std::size_t index = 0; index < mails.size(); ++index) {
        // A refusal leaves one entry empty and the next mail gets its turn. A lost helper ends the
        // loop.
        if (const auto answer = helper->ask(extract_request(mails[index]), limit_for_a_mail_))
            readings[index] = extraction_in(*answer);
        else if (answer.error().kind == HelperError::Kind::lost)
            break;
    }
    return readings;
}

} // namespace keldora::app
