#pragma once

/// For headers that only name JSON values. The library itself is slow to compile.

#include <nlohmann/json_fwd.hpp>

namespace keldora {

/// A JSON value whose objects keep their keys in the order written.
using Json = nlohmann::ordered_json;

} // namespace keldora
