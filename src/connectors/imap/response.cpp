#include "connectors/imap/response.hpp"

#include "base/text.hpp"
#include "connectors/imap/fetch_items.hpp"

#include <algorithm>

namespace keldora::imap {
namespace {

/// More than any answer to our FETCH has, also with items that we did not ask for.
constexpr std::size_t most_literals = 64;

/// Removes the first word and the space behind it, and gives that word.
std::string_view take_word(std::string_view& line)
{
    const auto word = line.substr(0, line.find(' '));
    line.remove_prefix(std::min(word.size() + 1, line.size()));
    return word;
}

std::optional<Status> status_in(std::string_view line)
{
    const std::string tag{take_word(line)};
    const auto word = text::ascii_upper(take_word(line));
    if (!text::is_one_of(word, {"OK", "NO", "BAD", "BYE", "PREAUTH"}))
        return std::nullopt;

    using enum Status::Word;
    return Status{tag, word == "OK" ? ok : word == "NO" ? no : word == "BAD" ? bad : other, text::valid_utf8(line)};
}

/// The size in the "{12}" with which a line ends when a literal follows it.
std::optional<std::size_t> announced_literal(std::string_view line)
{
    const auto opening = line.rfind('{');
    if (!line.ends_with('}') || opening == std::string_view::npos)
        return std::nullopt;
    return text::parse_number<std::size_t>(line.substr(opening + 1, line.size() - opening - 2));
}

Result<Found> found_in(std::string_view numbers)
{
    Found found;
    // A server may add "(MODSEQ 12)".
    while (!numbers.empty() && !numbers.starts_with('(')) {
        const auto word = take_word(numbers);
        if (const auto uid = text::parse_number<Uid>(word))
            found.uids.push_back(*uid);
        else if (!word.empty())
            return fail("parse: a search has found something that is no UID");
    }
    return found;
}

Result<Response> data_in(std::string_view line, std::vector<std::string> literals)
{
    if (take_word(line) != "*")
        return fail("parse: this is not IMAP");
    const auto first = take_word(line);
    if (text::equal_ignoring_ascii_case(first, "SEARCH"))
        return TRY(found_in(line));
    // Of a message's data the first word is its number, as in "* 12 FETCH (...)".
    const auto what = take_word(line);
    if (text::equal_ignoring_ascii_case(what, "FETCH")) {
        auto fetched = TRY(read_fetch_items(line, std::move(literals)));
        fetched.number = text::parse_number<std::uint32_t>(first);
        return fetched;
    }
    if (const auto count = text::parse_number<std::uint32_t>(first);
        count && text::equal_ignoring_ascii_case(what, "EXISTS") && line.empty())
        return Exists{*count};
    return Response{};
}

} // namespace

std::optional<std::uint32_t> Status::code(std::string_view name) const
{
    if (!text.starts_with('['))
        return std::nullopt;
    auto inside = std::string_view{text}.substr(1, text.find(']') - 1);
    if (!text::equal_ignoring_ascii_case(take_word(inside), name))
        return std::nullopt;
    return text::parse_number<std::uint32_t>(inside);
}

Result<Response> ResponseReader::next(const Receive& receive)
{
    auto line = TRY(read_line(receive));
    // A status ends in free text, in which braces announce nothing.
    if (auto status = status_in(line))
        return std::move(*status);

    std::vector<std::string> literals;
    for (auto size = announced_literal(line); size;) {
        if (literals.size() == most_literals)
            return fail("parse: too many literals");
        literals.push_back(TRY(read_literal(*size, receive)));
        const auto rest = TRY(read_line(receive));
        size = announced_literal(rest);
        line += rest;
    }
    return data_in(line, std::move(literals));
}

Result<std::string> ResponseReader::read_line(const Receive& receive)
{
    std::string line;
    while (!line.ends_with('\n')) {
        const auto bytes = TRY(unread(receive));
        const auto piece = bytes.substr(0, std::min(bytes.find('\n'), bytes.size() - 1) + 1);
        TRY(keep(piece, line));
        offset_ += piece.size();
    }
    line.resize(line.size() - (line.ends_with("\r\n") ? 2 : 1));
    return line;
}

Result<std::string> ResponseReader::read_literal(std::size_t size, const Receive& receive)
{
    // Some servers send whole messages whatever was asked. Failing would stop the inbox at such a one for good.
    std::string literal;
    for (auto left = size; left > 0;) {
        const auto piece = TRY(unread(receive)).substr(0, left);
        TRY(keep(piece.substr(0, most_message_bytes - literal.size()), literal));
        offset_ += piece.size();
        left -= piece.size();
    }
    return literal;
}

Result<std::string_view> ResponseReader::unread(const Receive& receive)
{
    if (offset_ == buffer_.size()) {
        buffer_ = TRY(receive());
        offset_ = 0;
    }
    if (buffer_.empty())
        return fail("connection lost");
    return std::string_view{buffer_}.substr(offset_);
}

Result<> ResponseReader::keep(std::string_view bytes, std::string& target)
{
    if (bytes.size() > allowance_)
        return fail("parse: the answer is too long");
    allowance_ -= bytes.size();
    target += bytes;
    return {};
}

} // namespace keldora::imap
