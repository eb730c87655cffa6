#pragma once

/// The one text that every rule reads.

#include "base/pattern.hpp"
#include "core/mail_message.hpp"
#include "detect/dates.hpp"

#include <optional>
#include <vector>

namespace keldora::catalogue {
struct Service;
} // namespace keldora::catalogue

namespace keldora::detect {

/// Takes away what makes the same words look different: compatibility forms (NFKC), invisible characters, vowel
/// marks, native digits, curly quotes and wrapped lines. An empty line becomes one line feed.
[[nodiscard]] std::string normalise(std::string_view text);

/// The subject, a line feed and the first 8,192 bytes of the body, normalised.
[[nodiscard]] std::string text_of(const MailMessage& mail);

/// How much of the body a first look at a mail reads.
constexpr std::size_t opening_bytes = 4096;

/// `text_of`, and where in it the body and its opening bytes lie.
struct MailText {
    std::string text;
    std::size_t body_start = 0;
    /// None when the opening bytes, normalised alone, need not be the start of the normalised body: when they end
    /// beside characters that are composed together.
    std::optional<std::size_t> opening_end;
};

/// Whether a name in the mail is written with invisible characters between its letters, or in mathematical letters:
/// a sign of fraud, since no service writes its own name so.
[[nodiscard]] bool is_disguised(const MailMessage& mail);

/// The local day on which the mail came: its own "today". In the system's zone as last looked up, since a scan reads
/// thousands of mails in a row and looks the zone up once for each page of them.
[[nodiscard]] Day received_day(const MailMessage& mail);

/// A mail, with what all rules need of it worked out once. One thread reads it.
struct Reading {
    explicit Reading(const MailMessage& message);

    /// The subject line and that many characters more.
    [[nodiscard]] pattern::Window head(std::size_t characters) const;

    /// The dates in the text, with the day on which the mail came as its "today".
    [[nodiscard]] const std::vector<dates::FoundDate>& dates() const;

    /// Whether the mail, anywhere in its text, offers a way out of a mailing list.
    [[nodiscard]] bool offers_unsubscribing() const;

    /// The first `opening_bytes` of the body, normalised on their own, as a stretch of the text; none when they are
    /// not one.
    [[nodiscard]] std::optional<pattern::Window> opening() const;

    const MailMessage& mail;
    const std::string normalised;
    const pattern::Text text;
    const pattern::Window subject;
    const Day day;
    const catalogue::Service* const sender; ///< Null when the catalogue does not know it.
    const bool disguised;

private:
    Reading(const MailMessage& message, MailText&& read);

    const std::size_t body_start_;
    const std::optional<std::size_t> opening_end_;
    /// Several rules read the dates, and finding them is among the dearest work on a mail.
    mutable std::optional<std::vector<dates::FoundDate>> dates_;
    /// Asked by more than one rule, of the whole text, which may be many times longer than the text that rules read.
    mutable std::optional<bool> unsubscribe_;
};

} // namespace keldora::detect
