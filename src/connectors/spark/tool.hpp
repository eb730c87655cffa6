#pragma once

/// Spark's command-line tool, which answers questions about the user's mail in JSON.

#include "base/json_fwd.hpp"
#include "connectors/source_error.hpp"
#include "core/mail_message.hpp"

#include <filesystem>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace keldora::spark {

struct Tool {
    std::filesystem::path path;
    Duration time_limit = std::chrono::seconds{60}; ///< For each run.
};

/// The tool ran, and answered with an error message of its own.
struct Said {
    std::string message;
};

using RunError = std::variant<connectors::SourceError, Said>;

/// Tells the user how to let Keldora read an account.
[[nodiscard]] connectors::SourceError not_shared();

/// Spark's application folder, in the user's Applications or the computer's.
[[nodiscard]] std::optional<std::filesystem::path> find_app();

[[nodiscard]] Result<Json, RunError> run(const Tool& tool, const std::vector<std::string>& arguments,
                                         const std::stop_token& stop);

/// What a failed run means for the user.
[[nodiscard]] connectors::SourceError classify(const RunError& error);

/// Whether the tool would take `key` for a message's key, and not for an option.
[[nodiscard]] bool can_ask_for(std::string_view key);

/// How many accounts Spark lets Keldora read.
[[nodiscard]] connectors::SourceResult<std::size_t> count_shared(const Tool& tool, const std::stop_token& stop = {});

/// The addresses of the accounts in Spark, in lower case. None when Spark won't tell.
[[nodiscard]] std::vector<std::string> own_addresses(const Tool& tool, const std::stop_token& stop);

/// Reads one mail again. None when the id is not one of Spark's, or Spark no longer has the mail.
[[nodiscard]] connectors::SourceResult<std::optional<MailMessage>> message_by_id(const Tool& tool, std::string_view id,
                                                                                 const std::stop_token& stop = {});

} // namespace keldora::spark
