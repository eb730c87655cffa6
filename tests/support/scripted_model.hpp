#pragma once

#include "base/json.hpp"
#include "support/http_server.hpp"
#include "support/scratch.hpp"

namespace keldora::test {

/// A language model's server that speaks chat completions. While it lives, a helper finds it.
class ScriptedModel {
public:
    /// The model's answer to a question ("Sorting", "Standing" or "Facts"). Null makes the server fail.
    using Script = std::function<Json(const std::string& question, const std::string& prompt)>;

    explicit ScriptedModel(Script script);

    /// The same answers for every mail.
    [[nodiscard]] static Script always(Json sorting, Json standing = {}, Json facts = {});

    [[nodiscard]] static Json sorted_as(std::string_view kind) { return {{"kind", kind}}; }
    [[nodiscard]] static Json signed_up(bool already);
    [[nodiscard]] static Json facts(std::string_view first_charge, double price, std::string_view currency = "EUR");

    [[nodiscard]] std::string url() const { return server_.url("/v1"); }
    /// The body of each request for an answer.
    [[nodiscard]] std::vector<Json> chats() const;

private:
    HttpServer server_;
    ScopedVariable address_{"KELDORA_MODEL_URL", url()};
};

inline constexpr std::string_view an_advert = "advert, offer or newsletter";
inline constexpr std::string_view a_trial = "free trial the reader has started";

} // namespace keldora::test
