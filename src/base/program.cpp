/*
 * Resolves the /proc/self/exe link to name the running executable, and looks for an "installed"
 * file beside a program.
 */
#include "base/program.hpp"

#include "base/files.hpp"

namespace keldora::base {

std::filesystem::path running_program()
{
    std::error_code ignored;
    return std::filesystem::read_symlink("/proc/self/exe", ignored);
}

bool is_installed(const std::filesystem::path& program)
{
    return program.is_absolute() && files::is_file(program.parent_path() / "installed");
}

} // namespace keldora::base
