#pragma once

#include "base/result.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace keldora::connectors {

/// Why a mailbox could not be read.
struct SourceError {
    enum class Kind {
        needs_access, ///< The user must act: sign in again, grant a permission, set the mail program up.
        unreachable,  ///< The service did not answer. There is nothing to do but try again.
        failed,
    };

    Kind kind = Kind::failed;
    std::string text; ///< The sentence for the user; for `unreachable`, the name of the service.
    /// What the failed read has learnt, such as that a link is too slow for a whole batch, as a cursor
    /// that replaces the stored one. None keeps the stored one as it is.
    std::optional<std::string> cursor;
    /// The mailbox is read on past what the text tells of, such as a message that had to be passed over;
    /// the user has to hear of it all the same.
    bool note = false;

    [[nodiscard]] static SourceError needs_access(std::string text)
    {
        return {Kind::needs_access, std::move(text), {}};
    }
    [[nodiscard]] static SourceError unreachable(std::string name) { return {Kind::unreachable, std::move(name), {}}; }
    [[nodiscard]] static SourceError failed(std::string text) { return {Kind::failed, std::move(text), {}}; }

    bool operator==(const SourceError&) const = default;
};

/// The sentence for the user.
[[nodiscard]] std::string error_text(const SourceError& error);

/// The failure "`what`: `why`", where `why` is the system's description of what went wrong.
[[nodiscard]] SourceError io_error(std::string_view what, std::string_view why);
[[nodiscard]] SourceError io_error(std::string_view what, std::error_code why);

/// The failure of a fetch that was cut short; by default, because its task was asked to stop.
[[nodiscard]] SourceError stopped_error(std::string_view why = "it was cancelled");

template <class T = void>
using SourceResult = Result<T, SourceError>;

} // namespace keldora::connectors
