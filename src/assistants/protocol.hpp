#pragma once

#include "assistants/tools.hpp"

#include <functional>
#include <istream>
#include <ostream>

namespace keldora::assistants {

/// The server's side of the Model Context Protocol: JSON-RPC 2.0, a message a line. It answers all but
/// tool calls by itself.
class Protocol {
public:
    /// Takes one request line for the application, and gives its reply line.
    using Forward = std::function<Result<std::string>(std::string request)>;

    explicit Protocol(Forward forward) : forward_{std::move(forward)} {}

    /// None for an empty line and for a notification.
    [[nodiscard]] std::optional<std::string> answer(std::string_view line);

    /// Answers line after line until the input ends or holds what isn't UTF-8. A line longer than the
    /// socket carries is a parse error, and is never held whole.
    void serve(std::istream& input, std::ostream& output);

private:
    [[nodiscard]] std::optional<Json> result_of(std::string_view method, const Json& params);
    [[nodiscard]] Json initialize(const Json& params);
    [[nodiscard]] Result<std::string> call(const Json& params);

    Forward forward_;
    std::string who_{nameless};
};

} // namespace keldora::assistants
