#include "base/log.hpp"

#include <cstdio>
#include <string>

namespace keldora::base {

void log_line(std::string_view area, std::string_view message)
{
    // One write, so that the lines of two threads never mix.
    const auto line = std::string{area}.append(": ").append(message).append("\n");
    std::fwrite(line.data(), 1, line.size(), stderr);
}

} // namespace keldora::base
