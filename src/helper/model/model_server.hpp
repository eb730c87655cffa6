#pragma once

#include "connectors/http.hpp"
#include "helper/model/language_model.hpp"

namespace keldora::helper {

/// A model behind the chat-completions protocol. Mail never leaves the computer: a server anywhere
/// but on loopback is never spoken to, and neither a proxy nor a redirect is followed.
class ModelServer final : public LanguageModel {
public:
    /// `address` is the base of the server's interface, such as http://127.0.0.1:8080/v1; without a
    /// path it gets that one. `model` may be empty for a server that has only one.
    ModelServer(const std::string& address, std::string model);

    [[nodiscard]] Availability availability() const override;
    [[nodiscard]] Result<Json> respond(const Question& question, std::string_view prompt) const override;

private:
    std::optional<std::string> base_;
    std::string model_;
    http::Client client_;
};

} // namespace keldora::helper
