/*
 * Reads the parenthesised list of a FETCH response into a Fetched. Tokens cuts the text into
 * pieces; read_fetch_items asks it for a name with next() and for that item's value with value(),
 * and note keeps the items it knows. Unknown values have to be read through as well, because
 * literals are matched to their places by order alone.
 */
#include "connectors/imap/fetch_items.hpp"

#include "base/text.hpp"

namespace keldora::imap {
namespace {

// The kind tells the string "NIL" from the atom NIL, since a string's text has lost its quotes and
// escapes.
struct Token {
    enum class Kind { open, close, atom, string };

    Kind kind;
    std::string text;
};

using enum Token::Kind;

class Tokens {
public:
    Tokens(std::string_view text, std::vector<std::string> literals) : rest_{text}, literals_{std::move(literals)} {}

    Result<Token> next()
    {
        take(rest_.find_first_not_of(' '));
        if (rest_.empty())
            return fail("parse: a FETCH response ends too early");
        switch (rest_.front()) {
        case '(': return Token{open, take(1)};
        case ')': return Token{close, take(1)};
        case '"': return quoted();
        case '{': return literal();
        default: return Token{atom, take(atom_size())};
        }
    }

    /// The next token or, of a list, only its opening.
    Result<Token> value()
    {
        auto first = TRY(next());
        if (first.kind == close)
            return fail("parse: an item has no value");
        for (std::size_t depth = first.kind == open ? 1 : 0; depth > 0;) {
            // Going through next() keeps a parenthesis inside a quoted string from counting, and
            // uses up the literals in a skipped list. In (a (b) c) the depth runs 1, 2, 1, 0.
            const auto kind = TRY(next()).kind;
            depth += kind == open ? 1 : 0;
            depth -= kind == close ? 1 : 0;
        }
        return first;
    }

private:
    std::string take(std::size_t count)
    {
        std::string taken{rest_.substr(0, count)};
        // The count may be npos, which substr cuts down to what is left; remove_prefix wouldn't.
        rest_.remove_prefix(taken.size());
        return taken;
    }

    /// The section in "BODY[HEADER.FIELDS (To)]" belongs to the name, spaces and all.
    [[nodiscard]] std::size_t atom_size() const
    {
        const auto end = rest_.find_first_of(" ()[");
        if (end == std::string_view::npos || rest_[end] != '[')
            return end;
        // The search goes on from the closing bracket, so "BODY[]<0>" is one atom. Without that
        // bracket the atom takes all that is left.
        return rest_.find_first_of(" ()", rest_.find(']', end));
    }

    Result<Token> quoted()
    {
        Token token{string};
        for (std::size_t i = 1; i < rest_.size(); ++i) {
            if (rest_[i] == '"') {
                rest_.remove_prefix(i + 1);
                return token;
            }
            if (rest_[i] == '\\' && i + 1 < rest_.size())
                ++i;
            token.text += rest_[i];
        }
        return fail("parse: a string has no end");
    }

    Result<Token> literal()
    {
        const auto closing = rest_.find('}');
        if (closing == std::string_view::npos || used_ == literals_.size())
            return fail("parse: a literal is missing");
        // The number in the braces isn't read.
        rest_.remove_prefix(closing + 1);
        return Token{string, std::move(literals_[used_++])};
    }

    std::string_view rest_;
    std::vector<std::string> literals_;
    std::size_t used_ = 0;
};

// Expects the name in upper case. A NIL value is an atom, so it leaves a text field unset.
void note(std::string_view name, Token value, Fetched& fetched)
{
    if (name == "UID")
        fetched.uid = text::parse_number<Uid>(value.text);
    else if (name == "RFC822.SIZE")
        fetched.size = text::parse_number<std::uint32_t>(value.text);
    else if (value.kind == string && name == "INTERNALDATE")
        fetched.internal_date = std::move(value.text);
    else if (value.kind == string && (name.starts_with("BODY[]") || name == "RFC822"))
        fetched.text = std::move(value.text);
    else if (value.kind == string && name.starts_with("BODY[HEADER"))
        fetched.headers = std::move(value.text);
}

} // namespace

Result<Fetched> read_fetch_items(std::string_view list, std::vector<std::string> literals)
{
    Tokens tokens{list, std::move(literals)};
    if (TRY(tokens.next()).kind != open)
        return fail("parse: a FETCH response has no list");

    for (Fetched fetched;;) {
        const auto name = TRY(tokens.next());
        // A closing parenthesis in a name's place ends the list; those of nested lists were used
        // up by value().
        if (name.kind == close)
            return fetched;
        auto value = TRY(tokens.value());
        note(text::ascii_upper(name.text), std::move(value), fetched);
    }
}

} // namespace keldora::imap
