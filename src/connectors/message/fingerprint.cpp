#include "connectors/message/fingerprint.hpp"

#include <fmt/format.h>

#include <cstdint>

namespace keldora::message {
namespace {

/// FNV-1a: stored in cursors and ids, so it must never change with the compiler or the library.
class Hash {
public:
    void add(std::string_view bytes)
    {
        for (const char byte : bytes)
            value_ = (value_ ^ static_cast<unsigned char>(byte)) * 0x100'0000'01b3;
        // Keeps "ab" + "c" apart from "a" + "bc".
        value_ = (value_ ^ 0xff) * 0x100'0000'01b3;
    }

    [[nodiscard]] std::uint64_t value() const { return value_; }

private:
    std::uint64_t value_ = 0xcbf2'9ce4'8422'2325;
};

} // namespace

std::string fingerprint(const Headers& headers)
{
    Hash hash;
    for (const auto* const name : {"Message-ID", "Date", "From", "To", "Subject"})
        hash.add(headers.last(name));
    hash.add(headers.starting_with("Received"));
    return fmt::format("{:016x}", hash.value());
}

std::string digest(std::string_view text)
{
    Hash hash;
    hash.add(text);
    return fmt::format("{:016x}", hash.value());
}

} // namespace keldora::message
