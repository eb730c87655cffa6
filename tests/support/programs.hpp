#pragma once

/// Real programs, for tests to run.

#include "base/process.hpp"

#include <filesystem>

namespace keldora::test {

/// One of Keldora's own, from the same build as the test.
[[nodiscard]] std::filesystem::path built_program(std::string_view name);

/// Runs a program that has to succeed, and gives what it has written to both outputs.
std::string run(const process::Command& command);

/// Renders a page of tests/support/pictures/ into `folder`, and gives the PNG's path.
[[nodiscard]] std::filesystem::path screenshot_of(const std::string& page, const std::filesystem::path& folder);

} // namespace keldora::test
