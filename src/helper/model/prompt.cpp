#include "helper/model/prompt.hpp"

#include "base/handle.hpp"
#include "base/text.hpp"

#include <unicode/ubrk.h>
#include <unicode/utext.h>

namespace keldora::helper::model {
namespace {

/// The word up to where a web address begins in it.
std::string_view before_address(std::string_view word)
{
    const auto start_of = [word](std::string_view scheme) {
        const auto start = word.find(scheme);
        return start != std::string_view::npos && start + scheme.size() < word.size() ? start : word.size();
    };
    return word.substr(0, std::min(start_of("http://"), start_of("https://")));
}

/// Rewrites every word of a text, and every stretch of white space between them.
std::string rewritten(std::string_view text, const auto& change_word, const auto& change_space)
{
    std::string result;
    std::size_t done = 0;
    for (const auto word : text::words(text)) {
        const auto start = static_cast<std::size_t>(word.data() - text.data());
        result += change_space(text.substr(done, start - done));
        result += change_word(word);
        done = start + word.size();
    }
    result += change_space(text.substr(done));
    return result;
}

std::string cleaned(std::string_view body)
{
    const auto one_break = [](std::string_view space) { return text::contains(space, "\n") ? "\n" : space; };
    return rewritten(rewritten(body, before_address, std::identity{}), std::identity{}, one_break);
}

/// Where each character begins, with its marks and whatever else is drawn as one with it.
std::vector<std::size_t> character_starts(const std::string& text)
{
    UErrorCode status = U_ZERO_ERROR;
    const Handle<UText, utext_close> view{utext_openUTF8(nullptr, text.data(), std::ssize(text), &status)};
    const Handle<UBreakIterator, ubrk_close> breaks{ubrk_open(UBRK_CHARACTER, "", nullptr, 0, &status)};
    ubrk_setUText(breaks.get(), view.get(), &status);
    if (U_FAILURE(status))
        throw std::runtime_error{u_errorName(status)};

    std::vector<std::size_t> starts;
    for (auto start = ubrk_first(breaks.get()); start < std::ssize(text); start = ubrk_next(breaks.get()))
        starts.push_back(start);
    return starts;
}

std::string shortened(const std::string& body, std::size_t most)
{
    const auto starts = character_starts(body);
    if (starts.size() <= most)
        return body;
    // Of fewer than four characters, none is kept from the end.
    const std::size_t kept_at_end = most / 4;
    const std::size_t end = kept_at_end == 0 ? body.size() : starts[starts.size() - kept_at_end];
    return body.substr(0, starts[most * 3 / 4]) + "\n[...]\n" + body.substr(end);
}

} // namespace

std::string prompt_for(const Request::Email& email, std::size_t most)
{
    return fmt::format("The email was sent on {}.\n<<<EMAIL\nFrom: {}\nSubject: {}\n\n{}\nEMAIL>>>", email.sent,
                       email.from, email.subject, shortened(cleaned(email.body), most));
}

} // namespace keldora::helper::model
