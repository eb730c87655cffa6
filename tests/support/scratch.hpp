#pragma once

/// Things that a test changes for its own duration.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace keldora::test {

/// A new, empty folder, removed with all that it holds.
class ScratchFolder {
public:
    ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    ~ScratchFolder();

    [[nodiscard]] const std::filesystem::path& path() const { return path_; }
    [[nodiscard]] std::filesystem::path operator/(const std::filesystem::path& name) const { return path_ / name; }

    /// Writes a file, making the folders above it, and gives its path.
    std::filesystem::path write(const std::filesystem::path& name, std::string_view content, int mode = 0600) const;

private:
    std::filesystem::path path_;
};

/// Sets or unsets an environment variable. `ScopedVariable{"TZ", "Europe/Berlin"}` moves the computer.
class ScopedVariable {
public:
    ScopedVariable(std::string name, const std::optional<std::string>& value);
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;
    ~ScopedVariable();

private:
    std::string name_;
    std::optional<std::string> before_;
};

/// Waits for what another thread or process is about to do. False when it has not happened in a minute.
[[nodiscard]] bool eventually(const std::function<bool()>& happened);

} // namespace keldora::test
