/*
 * Prepares the process and reads the flags, then either runs the bridge for assistants or the
 * desktop application, whose result gives the exit status and may start the program again.
 */
#include "app/flags.hpp"
#include "app/timing.hpp"
#include "app/update/updater.hpp"
#include "assistants/bridge.hpp"
#include "base/files.hpp"
#include "base/memory.hpp"
#include "base/program.hpp"
#include "desktop/launcher.hpp"

int main(int argc, char** argv)
{
    using namespace keldora;

    files::keep_private();
    memory::keep_large_blocks_apart();
    const app::Timing timing;
    const auto program = base::running_program();
    const std::vector<std::string> words{argv, argv + argc};
    const auto flags = app::Flags::parse(words);
    if (flags.mcp) {
        assistants::run_bridge(program);
        return 0;
    }

    const auto ended = desktop::run(flags, timing, assets::built());
    // The first word is the program itself: `keldora --hidden` passes on `--hidden` alone.
    if (ended.restart)
        app::update::restart(program, std::span{words}.subspan(1));
    return ended.status;
}
