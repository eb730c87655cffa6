/*
 * Turns questions to and from the `asks` member of a found event's payload, and picks the doubt
 * behind one. What `to_json` makes of a question, `question_in` reads back; the pages get the same
 * members with the record's id added.
 */
#include "engine/question.hpp"

#include "base/json.hpp"
#include "detect/catalogue.hpp"
#include "detect/proof.hpp"
#include "detect/sender.hpp"

namespace keldora::engine {

std::optional<Question> question_in(const Json& payload)
{
    const auto& asks = json::member(payload, "asks");
    if (!asks.is_object())
        return std::nullopt;
    const auto about = json::field<TrialId>(asks, "about");
    // A word that this version doesn't know is a change it can't make: the record is then a find of its own.
    const auto change = json::field<Change>(asks, "change");
    if (!about || !change)
        return std::nullopt;
    // A doubt that can't be read is left empty, where a missing `about` or `change` drops the
    // whole question.
    return Question{*about, *change, json::field<std::optional<Doubt>>(asks, "doubt").value_or(std::nullopt)};
}

Json to_json(const Question& question)
{
    Json json{{"about", question.about}, {"change", question.change}};
    if (question.doubt)
        json["doubt"] = *question.doubt;
    return json;
}

void to_json(Json& json, const QuestionView& view)
{
    json = to_json(view.question);
    json["id"] = view.id;
    // Written as null when there is none, where the stored form leaves it out.
    json["doubt"] = view.question.doubt;
}

Doubt doubt_about(const MailMessage& mail)
{
    if (!proof::proven_sender(mail))
        return Doubt::unproven;
    if (!mail.to_owner)
        return Doubt::not_to_you;
    return catalogue::is_platform(extract::domain_of(mail.from_address)) ? Doubt::others_words : Doubt::other_sender;
}

} // namespace keldora::engine
