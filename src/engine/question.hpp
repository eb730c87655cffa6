#pragma once

/// A record to check that asks about another record: a change that a mail claimed and could not prove.

#include "base/json_fwd.hpp"
#include "base/names.hpp"
#include "core/mail_message.hpp"
#include "core/trial.hpp"

#include <optional>

namespace keldora::engine {

/// What a question would change of the record that it is about. Stored by these words.
enum class Change {
    close,   ///< It has been cancelled.
    end,     ///< A trial ends on another day.
    renewal, ///< A subscription was paid again, and charges next on another day.
    price,   ///< A subscription costs another amount, or is billed over another period.
    reopen,  ///< A cancelled subscription runs again.
};

constexpr Names<5> names(Change)
{
    return {"close", "end", "renewal", "price", "reopen"};
}

/// Why the mail could not make the change by itself.
enum class Doubt {
    unproven,     ///< The reader's mail server proved nothing of who sent it.
    not_to_you,   ///< It was not sent to the reader's own address.
    others_words, ///< It comes through a service that sends what other people write.
    other_sender, ///< Its sender was proved, and is not one that speaks for the record.
};

constexpr Names<4> names(Doubt)
{
    return {"unproven", "not_to_you", "others_words", "other_sender"};
}

struct Question {
    TrialId about = 0; ///< The record that the change is claimed of.
    Change change = Change::close;
    std::optional<Doubt> doubt; ///< None for a question asked before the doubt was kept.

    /// A question asks the same as another whatever the mail that asked it.
    [[nodiscard]] bool asks_as(const Question& other) const { return about == other.about && change == other.change; }
    bool operator==(const Question&) const = default;
};

/// A record to check that is a question, as the pages are told of it.
struct QuestionView {
    TrialId id = 0;
    Question question;

    bool operator==(const QuestionView&) const = default;
};

/// The question that a found event's payload holds, if it holds one of a change that is understood.
[[nodiscard]] std::optional<Question> question_in(const Json& payload);

/// The payload's member for it.
[[nodiscard]] Json to_json(const Question& question);

void to_json(Json& json, const QuestionView& view);

/// Why a mail that claims a change of a record it may not change leaves it to the user, the first that holds.
[[nodiscard]] Doubt doubt_about(const MailMessage& mail);

} // namespace keldora::engine
