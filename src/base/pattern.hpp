#pragma once

/// The regular expressions of mail detection. They always ignore case; `\b`, `\w`, `\d` and `\s`
/// know Unicode, with marks as word characters; the leftmost match wins, and of its alternatives the
/// first; and matching takes linear time. RE2 does the work, on text recoded by pattern_alphabet.hpp.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace re2 {
class RE2;
}

namespace keldora::pattern {

class Window;
class Pattern;

/// Whether a text keeps what patterns answered about the whole of it, for a text that many rules ask the same.
enum class Recall { nothing, whole_text };

/// A text made ready for matching. Recode a long text once, and take windows of that.
class Text {
public:
    /// `original` must outlive this, and every match found in it. A text that recalls is for one thread at a time.
    explicit Text(std::string_view original, Recall recall = Recall::nothing);
    Text(const Text&) = delete;
    Text& operator=(const Text&) = delete;

    [[nodiscard]] std::string_view str() const { return original_; }

    /// Offsets count bytes of the original, and lie between characters.
    [[nodiscard]] Window window(std::size_t start, std::size_t end = std::string_view::npos) const;

private:
    friend class Pattern;
    friend class PatternSet;

    [[nodiscard]] std::size_t to_recoded(std::size_t offset) const;
    [[nodiscard]] std::size_t to_original(std::size_t offset) const;
    /// Whether `pattern` matches somewhere in the window, when the window is the whole text and this was asked before.
    [[nodiscard]] std::optional<bool> recalled(const Pattern& pattern, Window window) const;
    void remember(const Pattern& pattern, Window window, bool matches) const;

    /// From here on, up to the next such place, both texts advance byte for byte.
    struct Shift {
        std::uint32_t original;
        std::uint32_t recoded;
    };

    std::string_view original_;
    std::string recoded_;
    std::vector<Shift> shifts_{Shift{}};
    Recall recall_;
    /// What was asked of the whole text: few patterns, so a list.
    mutable std::vector<std::pair<const Pattern*, bool>> answers_;
};

/// A stretch of a text. `^`, `$` and `\b` see nothing outside it.
class Window {
public:
    Window(const Text& whole) : Window{whole, 0, whole.str().size()} {}
    Window(const Text& whole, std::size_t from, std::size_t to) : text{&whole}, start{from}, end{to} {}

    [[nodiscard]] std::string_view str() const { return text->str().substr(start, end - start); }

    const Text* text;
    std::size_t start;
    std::size_t end;
};

/// What one group took. Offsets count bytes of the whole original text.
struct Capture {
    std::size_t start = 0;
    std::size_t end = 0;
    std::string_view text;
};

struct Match : Capture {
    std::vector<std::optional<Capture>> groups;

    /// Counted from 1; none for a group that took no part.
    [[nodiscard]] const std::optional<Capture>& group(std::size_t number) const { return groups.at(number - 1); }
    /// A group's text; empty when it took no part.
    [[nodiscard]] std::string_view operator[](std::size_t number) const;
    /// The number of the first group that took part, or 0.
    [[nodiscard]] std::size_t first_group() const;
};

/// A pattern compiles on first use, so constant ones cost nothing at start-up. One that does not
/// compile is a bug, and throws. Any number of threads may match at once.
class Pattern {
public:
    constexpr explicit Pattern(std::string_view source) : source_{source} {}
    /// For a pattern that is put together from pieces.
    constexpr explicit Pattern(std::string (*compose)()) : compose_{compose} {}

    [[nodiscard]] bool matches(Window window) const;
    [[nodiscard]] std::optional<Match> find(Window window) const;
    /// From left to right, without overlap, and at most `limit`.
    [[nodiscard]] std::vector<Match> find_all(Window window, std::size_t limit = SIZE_MAX) const;

    [[nodiscard]] bool matches(std::string_view text) const { return matches(Text{text}); }
    [[nodiscard]] std::optional<Match> find(std::string_view text) const { return find(Text{text}); }
    [[nodiscard]] std::string remove_all(std::string_view text) const;

    [[nodiscard]] std::string source() const { return compose_ ? compose_() : std::string{source_}; }

private:
    friend class PatternSet;

    [[nodiscard]] const re2::RE2& compiled() const;
    [[nodiscard]] std::optional<Match> find_from(Window window, std::size_t offset) const;
    [[nodiscard]] static std::string_view recoded(Window window);

    std::string_view source_;
    std::string (*compose_)() = nullptr;
    mutable std::once_flag once_;
    mutable std::shared_ptr<const re2::RE2> compiled_;
    /// Matches wherever `compiled_` does, and more; none when they would be the same.
    mutable std::shared_ptr<const re2::RE2> open_;
};

/// Several patterns at once: which of them match somewhere in a text, found in one pass over it, so that a
/// text is searched again only for those that do. Compiles on first use; any number of threads may match at once.
class PatternSet {
public:
    /// `members` gives the patterns, in the order in which `matching` answers for them.
    constexpr explicit PatternSet(std::vector<const Pattern*> (*members)()) : members_{members} {}

    /// For each member, in order, whether it matches somewhere in the window.
    [[nodiscard]] std::vector<bool> matching(Window window) const;

    /// Finds in one pass which members match a text that recalls, and has the text recall each answer: every member
    /// asked about the whole of it afterwards answers at once. For lists that the rules ask of nearly every mail, one
    /// by one, where each would read the whole text of a mail that holds none of them. Nothing is read again when the
    /// text recalls every member already.
    void answer_for(const Text& text) const;

private:
    struct Compiled;

    [[nodiscard]] const Compiled& compiled() const;

    std::vector<const Pattern*> (*members_)();
    mutable std::once_flag once_;
    mutable std::shared_ptr<const Compiled> compiled_;
};

} // namespace keldora::pattern
