#pragma once

#include "base/result.hpp"

#include <stop_token>
#include <string>

namespace keldora::app {

/// Hands things to the user's other applications. That takes a moment: never use it on the main thread.
class Opener {
public:
    virtual ~Opener() = default;

    /// Opens an address of any scheme, or an absolute path. False when no application took it.
    [[nodiscard]] virtual bool open(const std::string& target, std::stop_token stop) = 0;
};

/// Opens a web page in the browser. Addresses come from mail and feeds, so only https is accepted.
[[nodiscard]] Result<> open_url(Opener& opener, const std::string& address, std::stop_token stop);

} // namespace keldora::app
