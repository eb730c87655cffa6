#pragma once

/// A record to check that asks about another record: a change that a mail claimed and could not prove.

#include "base/json_fwd.hpp"
#include "core/trial.hpp"

#include <optional>
#include <string>

namespace keldora::engine {

struct Question {
    TrialId about = 0;  ///< The record that the change is claimed of.
    std::string change; ///< "close", "end", "renewal", "price" or "reopen".

    bool operator==(const Question&) const = default;
};

/// The question that a found event's payload holds, if it holds one.
[[nodiscard]] std::optional<Question> question_in(const Json& payload);

/// The payload's member for it.
[[nodiscard]] Json to_json(const Question& question);

} // namespace keldora::engine
