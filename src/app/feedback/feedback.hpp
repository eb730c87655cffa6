#pragma once

#include "base/json_fwd.hpp"
#include "base/result.hpp"
#include "connectors/http.hpp"

#include <optional>
#include <stop_token>
#include <string>

namespace keldora::app {

class App;
class Opener;

struct FeedbackMessage {
    std::string kind; ///< "bug" or "idea".
    std::string name;
    std::string email;
    std::string text;

    [[nodiscard]] static Result<FeedbackMessage> deserialize(const Json& json);
};

/// The way to Keldora's maker: their web service, and failing that an e-mail for the user to send.
class Feedback {
public:
    /// A build may have neither.
    struct Addresses {
        std::optional<std::string> service;
        std::string email;
    };

    Feedback(Opener& opener, Addresses addresses, connectors::Trust trust = {})
        : opener_{opener}, addresses_{std::move(addresses)}, client_{std::move(trust)}
    {}

    /// True when the service took the message, and false when the e-mail was opened instead.
    [[nodiscard]] Result<bool> send(FeedbackMessage message, const std::string& about,
                                    const std::stop_token& stop) const;

private:
    [[nodiscard]] bool post(const FeedbackMessage& message, const std::string& about,
                            const std::stop_token& stop) const;

    Opener& opener_;
    Addresses addresses_;
    http::Client client_;
};

void add_feedback_commands(App& app);

} // namespace keldora::app
