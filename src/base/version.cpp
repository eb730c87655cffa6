#include "base/version.hpp"

namespace keldora {

std::string_view version()
{
    return KELDORA_VERSION;
}

} // namespace keldora
