#include "app/inboxes/read_email.hpp"

#include "app/platform/opener.hpp"
#include "base/json.hpp"
#include "base/text.hpp"
#include "base/url.hpp"
#include "connectors/mail_paths.hpp"
#include "connectors/spark/tool.hpp"
#include "core/source_label.hpp"

namespace keldora::app {
namespace {

/// Spark has no link to one mail, so it is read again.
Result<Json> read_from_spark(std::string_view id, const std::stop_token& stop)
{
    const auto tool = connectors::spark_cli();
    if (!tool)
        return fail("Spark isn't on this computer any more.");
    const auto mail = TRY(spark::message_by_id({*tool}, id, stop).map_error(connectors::error_text));
    if (!mail)
        return fail("Spark doesn't have this email any more.");

    const auto from =
        mail->from_name.empty() ? mail->from_address : fmt::format("{} <{}>", mail->from_name, mail->from_address);
    return Json{{"from", from}, {"date", mail->received}, {"subject", mail->subject}, {"body", mail->text}};
}

/// Has the mail program of the record's kind show the mail; false where there is none to ask.
Result<bool> ask_mail_program(SourceKind kind, const std::string& encoded, Opener& opener, const std::stop_token& stop)
{
    switch (kind) {
    case SourceKind::gmail:
        TRY(open_url(opener, "https://mail.google.com/mail/#search/rfc822msgid%3A" + encoded, stop));
        return true;
    case SourceKind::apple_mail: return opener.open("message://%3C" + encoded + "%3E", stop);
    case SourceKind::thunderbird: return opener.open("mid:" + encoded, stop);
    // Spark's mail is read again instead; Outlook's web pages and an IMAP server's have no link to one mail.
    case SourceKind::spark:
    case SourceKind::outlook:
    case SourceKind::imap: return false;
    }
    return false;
}

Result<> show_elsewhere(const Trial& trial, std::string_view id, Opener& opener, const std::stop_token& stop)
{
    // An id without "@" is one that a source has made up. No mail program knows it.
    const auto kind = core::kind_labelled(trial.source);
    if (kind && text::contains(id, "@") && TRY(ask_mail_program(*kind, url::encode(id, "*-._"), opener, stop)))
        return {};
    return fail("Keldora can't open this one. Search your mail for “{}”.", trial.subject.value_or(""));
}

} // namespace

Result<Json> read_email(const Trial& trial, Opener& opener, const std::stop_token& stop)
{
    if (!trial.source_message_id)
        return fail("This one wasn't found in an email.");
    if (trial.source_message_id->starts_with("spark:"))
        return read_from_spark(*trial.source_message_id, stop);
    TRY(show_elsewhere(trial, *trial.source_message_id, opener, stop));
    return Json();
}

} // namespace keldora::app
