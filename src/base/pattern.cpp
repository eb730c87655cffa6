#include "base/pattern.hpp"

#include "base/pattern_alphabet.hpp"
#include "base/text.hpp"

#include <re2/re2.h>
#include <re2/set.h>

#include <algorithm>
#include <charconv>
#include <stdexcept>
#include <utility>

namespace keldora::pattern {
namespace {

/// Room for the states of the longest phrase lists, which RE2 only takes as it needs them. With its default
/// they run six times slower; with a sixth of this, a first scan throws them away so often that threads
/// which match at once wait in turns for it to build them anew.
constexpr std::int64_t memory_for_each_pattern = 128 << 20;

/// From here on, a bounded repeat makes the automaton remember how far each of its starts has gone.
constexpr int long_repeat = 10;

/// A repeat with an upper bound, such as "{2,40}".
struct Repeat {
    std::string_view lowest; ///< "2"
    std::size_t size = 0;    ///< Of all its text.
};

/// The repeat at the start of `rest`, when it is bounded and long.
std::optional<Repeat> long_bounded_repeat(std::string_view rest)
{
    constexpr std::string_view digits = "0123456789";
    const auto comma = rest.find_first_not_of(digits, 1);
    if (comma == 1 || comma == std::string_view::npos || rest[comma] != ',')
        return std::nullopt;
    const auto close = rest.find_first_not_of(digits, comma + 1);
    if (close == comma + 1 || close == std::string_view::npos || rest[close] != '}')
        return std::nullopt;
    int highest = 0;
    if (std::from_chars(&rest[comma + 1], &rest[close], highest).ec != std::errc{} || highest < long_repeat)
        return std::nullopt;
    return Repeat{rest.substr(1, comma - 1), close + 1};
}

/// `source` with each long bounded repeat left open at its top, as "{2,}" for "{2,40}": it matches wherever
/// `source` does. Its automaton needs a handful of states where one that counts needs a new one for each way in which
/// the counts of overlapping repeats can stand, which new text keeps finding.
std::string with_open_repeats(std::string_view source)
{
    std::string open;
    bool in_set = false;
    for (std::size_t at = 0; at < source.size(); ++at) {
        const char byte = source[at];
        if (byte == '\\' && at + 1 < source.size()) {
            open += source.substr(at++, 2);
            continue;
        }
        if (const auto repeat = !in_set && byte == '{' ? long_bounded_repeat(source.substr(at)) : std::nullopt) {
            open.append("{").append(repeat->lowest).append(",}");
            at += repeat->size - 1;
            continue;
        }
        in_set = in_set ? byte != ']' : byte == '[';
        open += byte;
    }
    return open;
}

/// The options of every pattern.
RE2::Options matching_options()
{
    RE2::Options options{RE2::Latin1};
    options.set_max_mem(memory_for_each_pattern);
    options.set_log_errors(false);
    return options;
}

} // namespace

Text::Text(std::string_view original, Recall recall) : original_{original}, recall_{recall}
{
    recoded_.reserve(original.size());
    const auto is_ascii = [](char byte) { return static_cast<unsigned char>(byte) < 0x80; };
    for (std::size_t offset = 0; offset < original.size();) {
        // Most of a mail is ASCII, which is lowered a stretch at a time and keeps every offset.
        const auto stretch = original.substr(offset);
        const auto ascii = static_cast<std::size_t>(std::ranges::find_if_not(stretch, is_ascii) - stretch.begin());
        if (ascii > 0) {
            const auto at = recoded_.size();
            recoded_.resize(at + ascii);
            std::ranges::transform(stretch.substr(0, ascii), recoded_.begin() + static_cast<std::ptrdiff_t>(at),
                                   [](char byte) { return text::ascii_lower(byte); });
            offset += ascii;
            continue;
        }
        const auto start = offset;
        const auto code = alphabet::code_of(text::next_character(original, offset));
        recoded_ += code;
        if (code.size() != offset - start)
            shifts_.push_back({static_cast<std::uint32_t>(offset), static_cast<std::uint32_t>(recoded_.size())});
    }
}

Window Text::window(std::size_t start, std::size_t end) const
{
    end = std::min(end, original_.size());
    return {*this, std::min(start, end), end};
}

std::size_t Text::to_recoded(std::size_t offset) const
{
    const auto& shift = *std::prev(std::ranges::upper_bound(shifts_, offset, {}, &Shift::original));
    return shift.recoded + (offset - shift.original);
}

std::size_t Text::to_original(std::size_t offset) const
{
    const auto& shift = *std::prev(std::ranges::upper_bound(shifts_, offset, {}, &Shift::recoded));
    return shift.original + (offset - shift.recoded);
}

std::optional<bool> Text::recalled(const Pattern& pattern, Window window) const
{
    if (recall_ == Recall::nothing || window.start != 0 || window.end != original_.size())
        return std::nullopt;
    const auto answer = std::ranges::find(answers_, &pattern, &std::pair<const Pattern*, bool>::first);
    return answer == answers_.end() ? std::nullopt : std::optional{answer->second};
}

void Text::remember(const Pattern& pattern, Window window, bool matches) const
{
    if (recall_ == Recall::whole_text && window.start == 0 && window.end == original_.size() &&
        !recalled(pattern, window))
        answers_.emplace_back(&pattern, matches);
}

std::string_view Match::operator[](std::size_t number) const
{
    return group(number).value_or(Capture{}).text;
}

std::size_t Match::first_group() const
{
    const auto first = std::ranges::find_if(groups, [](const auto& group) { return group.has_value(); });
    return first == groups.end() ? 0 : first - groups.begin() + 1;
}

const RE2& Pattern::compiled() const
{
    std::call_once(once_, [this] {
        const auto options = matching_options();
        const auto exact = source();
        compiled_ = std::make_shared<const RE2>(alphabet::translate(exact), options);
        if (const auto open = with_open_repeats(exact); open != exact) {
            auto looser = std::make_shared<const RE2>(alphabet::translate(open), options);
            // Only ever a shortcut: without it, the exact pattern answers alone.
            if (looser->ok())
                open_ = std::move(looser);
        }
    });
    if (!compiled_->ok())
        throw std::logic_error{"a pattern does not compile: " + source()};
    return *compiled_;
}

std::string_view Pattern::recoded(Window window)
{
    const auto start = window.text->to_recoded(window.start);
    return std::string_view{window.text->recoded_}.substr(start, window.text->to_recoded(window.end) - start);
}

bool Pattern::matches(Window window) const
{
    if (const auto known = window.text->recalled(*this, window))
        return *known;
    const auto subject = recoded(window);
    const RE2& exact = compiled();
    // Nearly every text has nothing of a phrase, and the open pattern tells so at once.
    const bool found = (!open_ || RE2::PartialMatch(subject, *open_)) && RE2::PartialMatch(subject, exact);
    window.text->remember(*this, window, found);
    return found;
}

std::optional<Match> Pattern::find(Window window) const
{
    if (!window.text->recalled(*this, window).value_or(true))
        return std::nullopt;
    auto found = find_from(window, window.start);
    window.text->remember(*this, window, found.has_value());
    return found;
}

std::optional<Match> Pattern::find_from(Window window, std::size_t offset) const
{
    const Text& text = *window.text;
    const auto subject = recoded(window);
    const auto from = text.to_recoded(offset) - text.to_recoded(window.start);
    const int count = compiled().NumberOfCapturingGroups() + 1;
    std::vector<re2::StringPiece> pieces(count);
    if (!compiled().Match(subject, from, subject.size(), RE2::UNANCHORED, pieces.data(), count))
        return std::nullopt;

    const auto capture = [&](re2::StringPiece piece) {
        const auto start = text.to_original(piece.begin() - text.recoded_.data());
        const auto end = text.to_original(piece.end() - text.recoded_.data());
        return Capture{start, end, text.str().substr(start, end - start)};
    };
    Match match{capture(pieces.front()), {}};
    for (int group = 1; group < count; ++group)
        match.groups.push_back(pieces[group].data() ? std::optional{capture(pieces[group])} : std::nullopt);
    return match;
}

std::vector<Match> Pattern::find_all(Window window, std::size_t limit) const
{
    std::vector<Match> found;
    if (limit == 0 || !window.text->recalled(*this, window).value_or(true))
        return found;
    for (auto offset = window.start; found.size() < limit;) {
        auto match = find_from(window, offset);
        if (!match)
            break;
        offset = match->end;
        const bool empty = found.emplace_back(std::move(*match)).text.empty();
        if (empty && offset == window.end)
            break;
        if (empty)
            std::ignore = text::next_character(window.text->str(), offset);
    }
    window.text->remember(*this, window, !found.empty());
    return found;
}

std::string Pattern::remove_all(std::string_view text) const
{
    std::string rest;
    std::size_t offset = 0;
    for (const Match& match : find_all(Text{text})) {
        rest += text.substr(offset, match.start - offset);
        offset = match.end;
    }
    return rest.append(text.substr(offset));
}

struct PatternSet::Compiled {
    std::vector<const Pattern*> members;
    /// Whether the set holds a looser form of each member, which may match where the member does not.
    std::vector<bool> loose;
    /// None when the members together need more memory than a pattern may have: then each is matched alone.
    std::optional<RE2::Set> set;
};

const PatternSet::Compiled& PatternSet::compiled() const
{
    std::call_once(once_, [this] {
        auto compiled = std::make_shared<Compiled>();
        compiled->members = members_();
        compiled->set.emplace(matching_options(), RE2::UNANCHORED);
        for (const Pattern* member : compiled->members) {
            // As alone, the looser form keeps the automaton small; a member that it finds is then matched exactly.
            const auto exact = member->source();
            const auto open = with_open_repeats(exact);
            const bool loose = open != exact && compiled->set->Add(alphabet::translate(open), nullptr) >= 0;
            if (!loose && compiled->set->Add(alphabet::translate(exact), nullptr) < 0)
                throw std::logic_error{"a pattern does not compile: " + exact};
            compiled->loose.push_back(loose);
        }
        if (!compiled->set->Compile())
            compiled->set.reset();
        compiled_ = std::move(compiled);
    });
    return *compiled_;
}

std::vector<bool> PatternSet::matching(Window window) const
{
    const Compiled& compiled = this->compiled();
    const auto count = compiled.members.size();
    std::vector<int> found;
    RE2::Set::ErrorInfo error{};
    const bool answered = compiled.set && (compiled.set->Match(Pattern::recoded(window), &found, &error) ||
                                           error.kind == RE2::Set::kNoError);
    std::vector<bool> candidate(count, !answered);
    for (const int member : found)
        candidate[static_cast<std::size_t>(member)] = true;

    // Without the set's answer, or with that of a looser form, the member itself decides.
    std::vector<bool> matched(count, false);
    for (std::size_t member = 0; member < count; ++member)
        matched[member] =
            candidate[member] && ((answered && !compiled.loose[member]) || compiled.members[member]->matches(window));
    return matched;
}

void PatternSet::answer_for(const Text& text) const
{
    const Window whole{text};
    const auto& members = compiled().members;
    // Another set may have answered for these already.
    if (std::ranges::all_of(members, [&](const Pattern* member) { return text.recalled(*member, whole).has_value(); }))
        return;
    const auto matched = matching(whole);
    for (std::size_t member = 0; member < members.size(); ++member)
        text.remember(*members[member], whole, matched[member]);
}

} // namespace keldora::pattern
