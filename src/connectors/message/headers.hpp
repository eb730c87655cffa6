#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace keldora::message {

/// A message's top-level headers, found but not interpreted: views into the bytes that it was given.
/// Mail carries dozens of headers and we need a few, so this is far cheaper than a full parse.
class Headers {
public:
    struct Field {
        std::string_view name;
        std::string_view value; ///< Still folded and encoded, with the space after the colon.
    };

    explicit Headers(std::string_view raw);

    /// Every header, in the order in which they stand: the last server's first.
    [[nodiscard]] const std::vector<Field>& fields() const { return fields_; }

    /// The value, still folded and encoded, of the last header of that name. Empty when there is none.
    [[nodiscard]] std::string_view last(std::string_view name) const;

    /// The values, still folded and encoded, of every header of that name, in order.
    [[nodiscard]] std::vector<std::string_view> all(std::string_view name) const;

    /// The lines of every header whose name begins with `prefix`.
    [[nodiscard]] std::string starting_with(std::string_view prefix) const;

    /// What stands before the first empty line, and what stands after it.
    [[nodiscard]] std::string_view block() const { return block_; }
    [[nodiscard]] std::string_view body() const { return body_; }

private:
    std::vector<Field> fields_;
    std::string_view block_;
    std::string_view body_;
};

} // namespace keldora::message
