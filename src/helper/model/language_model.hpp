#pragma once

#include "base/json_fwd.hpp"
#include "base/names.hpp"
#include "base/result.hpp"

#include <string_view>
#include <vector>

namespace keldora::helper {

enum class Availability {
    available,
    off,         ///< There is a model, but it isn't running.
    downloading, ///< It is still getting ready.
    unsupported, ///< This computer has none that mail may go to.
};

constexpr Names<4> names(Availability)
{
    return {"available", "off", "downloading", "unsupported"};
}

/// One member of the object that the model is to answer with.
struct Field {
    enum class Type { string, number };

    std::string_view name;
    std::string_view description;
    std::vector<std::string_view> any_of; ///< Empty when the value is free.
    Type type = Type::string;
};

/// What to find out about a prompt, and the form of the answer.
struct Question {
    std::string_view name;
    std::string_view instructions;
    std::vector<Field> fields;
};

class LanguageModel {
public:
    virtual ~LanguageModel() = default;

    [[nodiscard]] virtual Availability availability() const = 0;

    /// One greedy answer, from a session that has seen nothing before. It has every field of the
    /// question, of the right type and with an allowed value.
    [[nodiscard]] virtual Result<Json> respond(const Question& question, std::string_view prompt) const = 0;
};

} // namespace keldora::helper
