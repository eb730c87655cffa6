#pragma once

/// Reading the answers of Spark's tool. A member of an unexpected type counts as absent.

#include "base/json_fwd.hpp"
#include "core/mail_message.hpp"

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace keldora::spark {

/// A mail's id is this and its key.
inline constexpr std::string_view id_prefix = "spark:";

[[nodiscard]] std::optional<std::string> text_in(const Json& object, std::string_view key);
[[nodiscard]] std::span<const Json> list_in(const Json& object, std::string_view key);

struct Sender {
    std::string name;
    std::string address; ///< In lower case.

    bool operator==(const Sender&) const = default;
};

/// From an object with "email" and "name", a text like "Name <address>", or the first of a list of those.
[[nodiscard]] std::optional<Sender> sender(const Json& value);

[[nodiscard]] std::optional<std::string> message_key(const Json& message);
[[nodiscard]] std::optional<UtcMoment> message_date(const Json& message);

/// True for drafts, comments and whatever else is not an e-mail.
[[nodiscard]] bool is_skipped(const Json& message);

/// The addresses of a text like "Name <address>", an object with "email", or a list of those.
[[nodiscard]] std::vector<std::string> addresses_in(const Json& value);

/// None without a sender, a key or a date. `own` are the addresses of the user's accounts. Spark shows no headers,
/// so nothing proves where the mail came from.
[[nodiscard]] std::optional<MailMessage> read_message(const Json& message, const std::string& thread_subject,
                                                      std::span<const std::string> own);

/// False when every access setting that the account shows is switched off.
[[nodiscard]] bool is_shared(const Json& account);

} // namespace keldora::spark
