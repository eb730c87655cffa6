/*
 * Parses JSON under stricter rules than the library's own, writes it, and checks the shape of
 * parsed values. The library's SAX parser sends events to a builder, which keeps a stack of the
 * arrays and objects still open; a finished one becomes a value in the level around it, and the
 * outermost becomes the result. A callback that returns false stops the parse, with the reason
 * left in the result. The checks work on finished values and word their type errors through one
 * shared description.
 */
#include "base/json.hpp"

#include <algorithm>
#include <bit>
#include <map>
#include <set>

template class nlohmann::basic_json<nlohmann::ordered_map>;

namespace keldora::json {
namespace {

// Counts the arrays and objects open at once: the 128th is accepted, the 129th refused. This also
// bounds how deep `sorted` and `write` recurse into a parsed value.
constexpr std::size_t deepest_nesting = 128;

/// Builds a value from the parser's events, refusing what the library would let pass.
class StrictBuilder {
public:
    explicit StrictBuilder(bool keeps_repeats) : keeps_repeats_{keeps_repeats} {}

    bool null() { return add(nullptr); }
    bool boolean(bool value) { return add(value); }
    bool number_integer(std::int64_t value) { return add(value); }
    bool number_unsigned(std::uint64_t value) { return add(value); }
    bool number_float(double value, const std::string&) { return add(value); }
    bool string(std::string& value) { return add(std::move(value)); }
    // The parser interface asks for this event, but JSON text has no binary values.
    static bool binary(Json::binary_t&) { return false; }

    bool start_object(std::size_t) { return open(); }
    bool start_array(std::size_t) { return open(); }

    bool key(std::string& name)
    {
        // The names live in nodes of the set, which stay where they are as it grows, so `keys` can
        // point to them. A repeated name points to the node already there, so there is still one
        // key for each value.
        const auto [place, is_new] = open_.back().seen.insert(name);
        open_.back().keys.push_back(&*place);
        return is_new || keeps_repeats_ || refuse(fmt::format("duplicate field `{}`", name));
    }

    bool end_array() { return add(std::move(close().values)); }

    bool end_object()
    {
        // Appended directly: inserting by key searches all earlier keys, which hostile input could use.
        auto level = close();
        Json::object_t members;
        members.reserve(level.values.size());
        for (std::size_t i = 0; i < level.values.size(); ++i)
            members.emplace_back(*level.keys[i], std::move(level.values[i]));
        return add(std::move(members));
    }

    bool parse_error(std::size_t position, const std::string&, const Json::exception&)
    {
        // The library's own text quotes the input, which may hold a secret.
        return refuse(fmt::format("invalid JSON at byte {}", position));
    }

    Result<Json> take() { return std::move(result_); }

private:
    // An array or object being read. An array uses only `values`; in an object `keys[i]` belongs
    // to `values[i]`, as the parser reports each key just before its value.
    struct Level {
        Json::array_t values;
        std::set<std::string> seen;
        std::vector<const std::string*> keys;
    };

    // With no level open, this is the outermost value and so the result itself.
    bool add(Json value)
    {
        if (open_.empty())
            *result_ = std::move(value);
        else
            open_.back().values.push_back(std::move(value));
        return true;
    }

    bool open()
    {
        open_.emplace_back();
        return open_.size() <= deepest_nesting || refuse("recursion limit exceeded");
    }

    // The parser pairs each end with a start, so a level is open here. It has to be popped before
    // the finished value is added, or that value would land inside itself and not in the level
    // around it.
    Level close()
    {
        auto level = std::move(open_.back());
        open_.pop_back();
        return level;
    }

    bool refuse(std::string why)
    {
        result_ = fail(std::move(why));
        return false;
    }

    bool keeps_repeats_;
    std::vector<Level> open_;
    Result<Json> result_;
};

Result<Json> parse_with(std::string_view text, bool keeps_repeats)
{
    StrictBuilder builder{keeps_repeats};
    // The library would take a NUL for the end of the text.
    if (const auto nul = text.find('\0'); nul != std::string_view::npos)
        return fail("invalid JSON at byte {}", nul + 1);
    // The returned truth value isn't needed, as a refusal leaves its reason in the builder. Text
    // after the outermost value is a parse error, which replaces the value already stored.
    Json::sax_parse(text, &builder);
    return builder.take();
}

std::string describe(const Json& value)
{
    switch (value.type()) {
    case Json::value_t::boolean: return fmt::format("boolean `{}`", write(value));
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned: return fmt::format("integer `{}`", write(value));
    case Json::value_t::number_float: return fmt::format("floating point `{}`", write(value));
    case Json::value_t::string: return "string " + write(value);
    case Json::value_t::array: return "sequence";
    case Json::value_t::object: return "map";
    default: return "null";
    }
}

} // namespace

Result<Json> parse(std::string_view text)
{
    return parse_with(text, false);
}

Result<Json> parse_stored(std::string_view text)
{
    return parse_with(text, true);
}

// Compact, on one line. Invalid UTF-8 in a string is written as the replacement character, where
// the library's default would throw.
std::string write(const Json& value)
{
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::string write_pretty(const Json& value)
{
    return value.dump(2, ' ', false, Json::error_handler_t::replace);
}

Json sorted(Json value)
{
    if (value.is_structured())
        for (Json& element : value)
            element = sorted(std::move(element));
    if (!value.is_object())
        return value;
    const auto& members = value.get_ref<const Json::object_t&>();
    // The JSON object keeps its members in insertion order, so they take a detour through a map
    // that sorts them by key. Repeated names shrink to one member here; arrays keep their order.
    const std::map<std::string, Json> by_key(members.begin(), members.end());
    return Json::object_t(by_key.begin(), by_key.end());
}

const Json& member(const Json& value, std::string_view key)
{
    // One shared null for all calls, so a missing member looks the same as one that is null. A
    // member that is found is a reference into `value` and must not outlive it.
    static const Json absent;
    const auto found = value.find(key);
    return found == value.end() ? absent : *found;
}

tl::unexpected<std::string> invalid_type(const Json& value, std::string_view expected)
{
    return fail("invalid type: {}, expected {}", describe(value), expected);
}

Result<> expect_object(const Json& value, std::string_view record)
{
    if (!value.is_object())
        return invalid_type(value, fmt::format("struct {}", record));
    return {};
}

// For objects from `parse_stored`, which keeps repeated names: a lookup by key would give the
// first and hide the others. What isn't an object passes.
Result<> expect_once(const Json& object, std::string_view key)
{
    if (!object.is_object())
        return {};
    const auto& members = object.get_ref<const Json::object_t&>();
    const auto named = [&](const auto& member) { return member.first == key; };
    if (std::ranges::count_if(members, named) > 1)
        return fail("duplicate field `{}`", key);
    return {};
}

Result<> detail::check_integer(const Json& value, std::int64_t lowest, std::uint64_t highest)
{
    const bool is_signed = lowest < 0;
    // Names the type after its bounds: a highest value of 127 has 7 bits and a sign makes it "i8",
    // while 0 to 255 gives "u8".
    const auto type = [&] { return fmt::format("{}{}", is_signed ? 'i' : 'u', std::bit_width(highest) + is_signed); };
    if (!value.is_number_integer())
        return invalid_type(value, type());

    // Negative values are compared as signed and all others as unsigned. Read as unsigned, -1
    // would become the largest number there is; read as signed, values from 2^63 up would not fit.
    const bool negative = !value.is_number_unsigned() && value.get<std::int64_t>() < 0;
    if (negative ? value.get<std::int64_t>() < lowest : value.get<std::uint64_t>() > highest)
        return fail("invalid value: {}, expected {}", describe(value), type());
    return {};
}

// Takes a name written alone or as the only key of a map with a null value: "A" and {"A": null}
// both give "A". The size is checked first because an empty map has no front.
Result<std::string> detail::variant_name(const Json& value)
{
    if (value.is_string())
        return value.get<std::string>();
    if (!value.is_object())
        return invalid_type(value, "string or map");
    if (value.size() != 1)
        return fail("invalid value: map, expected map with a single key");
    if (!value.front().is_null())
        return invalid_type(value.front(), "unit");
    return value.begin().key();
}

} // namespace keldora::json
