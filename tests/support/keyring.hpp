#pragma once

#include "base/process.hpp"
#include "support/scratch.hpp"

#include <optional>

namespace keldora::test {

/// A session bus for this process alone, on which a real gnome-keyring can come and go. It starts
/// without one, and nothing on it can prompt for a password.
class Keyring {
public:
    Keyring();

    /// Unlocked, with what it held when it last ran.
    void start();
    void lock();
    void stop();

private:
    ScratchFolder home_;
    process::Child bus_;
    ScopedVariable address_;
    std::optional<process::Child> daemon_;
};

} // namespace keldora::test
