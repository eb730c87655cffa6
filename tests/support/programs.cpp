/*
 * Finds and runs the programs that tests need, and turns a run without a result or with a non-zero
 * status into an exception, so that callers see output from success alone.
 */
#include "support/programs.hpp"

#include <stdexcept>

namespace keldora::test {

std::filesystem::path built_program(std::string_view name)
{
    // The link leads to the running test's own executable, so the working directory doesn't
    // matter.
    return std::filesystem::read_symlink("/proc/self/exe").replace_filename(name);
}

std::string run(const process::Command& command)
{
    const auto finished = process::run(command, std::chrono::minutes{4}, {});
    if (!finished)
        throw std::runtime_error{command.front() + ": " + finished.error().message};
    if (finished->status != 0)
        throw std::runtime_error{fmt::format("{} ended with {}: {}", command[0], finished->status, finished->errors)};
    // All standard output comes first, then all errors, whatever order they were written in.
    return finished->output + finished->errors;
}

std::filesystem::path screenshot_of(const std::string& page, const std::filesystem::path& folder)
{
    auto picture = folder / (page + ".png");
    run({"rsvg-convert", "--output", picture, KELDORA_PICTURES "/" + page + ".svg"});
    return picture;
}

} // namespace keldora::test
