#pragma once

/// How far Thunderbird's folders have been read: the source's cursor.

#include "base/result.hpp"

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <variant>

namespace keldora::thunderbird {

/// How far an mbox file has been read, and how to tell whether it is still the file that was read.
struct Spot {
    std::uint64_t offset = 0;
    std::uint64_t start = 0; ///< Of the message that ends at `offset`.
    std::string mark;        ///< That message's fingerprint; empty when none has been read.
};

/// The messages of a folder that keeps each in a file of its own that have been read, by their files'
/// names. Only those whose files are still there are kept, so it grows no larger than the folder.
struct Seen {
    std::set<std::string> names;
};

using Progress = std::variant<Spot, Seen>;

/// For each folder's key, how far it has been read.
using Place = std::map<std::string, Progress>;

[[nodiscard]] Result<Place> parse_place(std::string_view cursor);
[[nodiscard]] std::string write_place(const Place& place);

} // namespace keldora::thunderbird
