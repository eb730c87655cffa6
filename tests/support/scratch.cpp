/*
 * Changes the file system and the environment for one test and undoes it in destructors, so that a
 * test which throws or returns early still leaves things as they were.
 */
#include "support/scratch.hpp"

#include "base/environment.hpp"
#include "base/files.hpp"
#include "support/builders.hpp"

#include <cstdlib>
#include <thread>

namespace keldora::test {
namespace {

void assign(const std::string& name, const std::optional<std::string>& value)
{
    if (value)
        setenv(name.c_str(), value->c_str(), 1);
    else
        unsetenv(name.c_str());
}

} // namespace

ScratchFolder::ScratchFolder() : path_{must(files::make_temporary_folder("keldora-test"))} {}

ScratchFolder::~ScratchFolder()
{
    // With an error code, a failed removal is ignored; an exception from a destructor would end
    // the test program.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::filesystem::path ScratchFolder::write(const std::filesystem::path& name, std::string_view content, int mode) const
{
    const auto file = path_ / name;
    std::filesystem::create_directories(file.parent_path());
    must(files::write_atomically(file, content, mode));
    return file;
}

// `before_` is read through `name_`, so `name_` has to stay declared first, and both are set
// before the body overwrites the variable.
ScopedVariable::ScopedVariable(std::string name, const std::optional<std::string>& value)
    : name_{std::move(name)}, before_{base::environment(name_.c_str())}
{
    assign(name_, value);
}

ScopedVariable::~ScopedVariable()
{
    // A variable that was unset before is unset again, not left empty.
    assign(name_, before_);
}

bool eventually(const std::function<bool()>& happened)
{
    using namespace std::chrono;
    // The deadline is checked between calls, so a `happened` that blocks isn't interrupted.
    for (const auto end = steady_clock::now() + minutes{1}; steady_clock::now() < end;) {
        if (happened())
            return true;
        std::this_thread::sleep_for(milliseconds{5});
    }
    return false;
}

} // namespace keldora::test
