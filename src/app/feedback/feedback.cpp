/*
 * Takes the user's feedback from the page to the service, or into an e-mail draft when that fails.
 * `Feedback::send` first tidies and checks the message, then tries `post`, and only if that gives
 * false builds a mailto link and has it opened. The checks come before both ways, so neither ever
 * gets a message without a name, an address or a text.
 */
#include "app/feedback/feedback.hpp"

#include "app/app.hpp"
#include "app/build_settings.hpp"
#include "base/glib.hpp"
#include "base/text.hpp"
#include "base/url.hpp"
#include "base/version.hpp"
#include "engine/site.hpp"

namespace keldora::app {
namespace {

constexpr std::size_t longest_text = 4000;

std::string about_this_copy()
{
    // GLib hands over a string that the caller must free, or null when the system doesn't give its
    // name.
    const Handle<char, g_free> system{g_get_os_info(G_OS_INFO_KEY_PRETTY_NAME)};
    return fmt::format("Keldora {}, {}", base::version(), system ? system.get() : "Linux");
}

Result<FeedbackMessage> checked(FeedbackMessage message)
{
    // Trimming comes first, so that a field of nothing but spaces counts as empty below.
    for (auto* field : {&message.name, &message.email, &message.text})
        *field = std::string{text::trim(*field)};
    if (message.name.empty() || !text::contains(message.email, "@"))
        return fail("Your name and email are needed too, so you can get an answer.");
    if (message.text.empty())
        return fail("Write a few words first.");
    // This counts bytes, not characters: an é takes two in UTF-8. A text of exactly 4000 still
    // passes.
    if (message.text.size() > longest_text)
        return fail("That’s too long to send. Please shorten it.");
    return message;
}

std::string as_mail(const FeedbackMessage& message, std::string_view about, std::string_view recipient)
{
    const std::string type = message.kind == "bug" ? "Issue" : "Suggestion";
    const auto body = fmt::format("Version: {}\nName: {}\nEmail: {}\nType: {}\n\n{}\n", about, message.name,
                                  message.email, type, message.text);
    // Mail links want CRLF. Existing pairs are reduced to LF first, since a direct replacement
    // would turn \r\n into \r\r\n. The recipient goes in unencoded, so it must already be fit for
    // a link.
    return fmt::format("mailto:{}?subject={}&body={}", recipient, url::encode("Keldora: " + type),
                       url::encode(text::replace_all(text::replace_all(body, "\r\n", "\n"), "\n", "\r\n")));
}

} // namespace

Result<FeedbackMessage> FeedbackMessage::deserialize(const Json& json)
{
    TRY(json::expect_object(json, "FeedbackMessage"));
    FeedbackMessage message;
    TRY(json::read(json, "kind", message.kind));
    TRY(json::read(json, "name", message.name));
    TRY(json::read(json, "email", message.email));
    TRY(json::read(json, "text", message.text));
    return message;
}

Result<bool> Feedback::send(FeedbackMessage message, const std::string& about, const std::stop_token& stop) const
{
    message = TRY(checked(std::move(message)));
    if (post(message, about, stop))
        return true;

    // With no address to fall back on, the error depends on whether there was a service to try at
    // all.
    if (addresses_.email.empty())
        return fail(addresses_.service ? "It couldn’t be sent." : "This build can't send feedback.");
    if (!opener_.open(as_mail(message, about, addresses_.email), stop))
        return fail("It couldn’t be sent. You can write to {}.", addresses_.email);
    return false;
}

bool Feedback::post(const FeedbackMessage& message, const std::string& about, const std::stop_token& stop) const
{
    // No service, no connection, a timeout and a refusal all give the same false, which sends the
    // caller on to the e-mail.
    if (!addresses_.service)
        return false;
    const Json body{{"about", about},
                    {"email", message.email},
                    {"kind", message.kind},
                    {"name", message.name},
                    {"text", message.text}};
    const auto answer = client_.send({.url = *addresses_.service,
                                      .post = http::Content{"application/json", json::write(body)},
                                      .time_limit = std::chrono::seconds{15},
                                      .body_limit = 64 << 10},
                                     stop);
    return answer && answer->is_success();
}

void add_feedback_commands(App& app)
{
    // The task may run long after this function has returned, so the command shares ownership of
    // the object. That object refers to the app's opener, which must outlive it.
    const auto feedback = std::make_shared<Feedback>(
        app.opener, Feedback::Addresses{engine::offers::site_url("feedback"), std::string{feedback_address}});
    app.commands.add("feedback_about", {}, [] { return about_this_copy(); });
    app.commands.add_task("feedback", {"message", "about"},
                          [feedback](const std::stop_token& stop, const FeedbackMessage& message,
                                     const std::string& about) { return feedback->send(message, about, stop); });
}

} // namespace keldora::app
