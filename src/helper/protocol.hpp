#pragma once

/// What the application and the helper say to each other, one JSON object a line.

#include "core/trial_extraction.hpp"

#include <cstdint>

namespace keldora::helper {

struct Request {
    /// Four texts that go to the language model unchecked.
    struct Email {
        std::string from;
        std::string subject;
        std::string body;
        std::string sent;

        [[nodiscard]] static Result<Email> deserialize(const Json& json);
    };

    std::int64_t id = 0;
    std::string cmd;
    std::optional<Email> email;      ///< For "extract".
    std::optional<std::string> path; ///< For "read_picture".

    [[nodiscard]] static Result<Request> deserialize(const Json& json);
};

struct Answer {
    std::int64_t id = 0;
    std::optional<std::string> error; ///< The request has succeeded unless there is one.
    std::optional<std::string> status;
    std::optional<TrialExtraction> result;
    std::optional<std::string> text;
};

/// What is absent is left out.
void to_json(Json& json, const Answer& answer);

} // namespace keldora::helper
