#include "engine/question.hpp"

#include "base/json.hpp"

namespace keldora::engine {

std::optional<Question> question_in(const Json& payload)
{
    if (!payload.is_object())
        return std::nullopt;
    const auto asks = payload.find("asks");
    if (asks == payload.end() || !asks->is_object())
        return std::nullopt;
    const auto about = json::field<TrialId>(*asks, "about");
    auto change = json::field<std::string>(*asks, "change");
    if (!about || !change)
        return std::nullopt;
    return Question{*about, std::move(*change)};
}

Json to_json(const Question& question)
{
    return {{"about", question.about}, {"change", question.change}};
}

} // namespace keldora::engine
