#include "base/version.hpp"

namespace keldora::base {

std::string_view version()
{
    return KELDORA_VERSION;
}

} // namespace keldora::base
