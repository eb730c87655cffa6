#include "app/flags.hpp"
#include "app/timing.hpp"
#include "assistants/bridge.hpp"
#include "base/program.hpp"
#include "desktop/launcher.hpp"

int main(int argc, char** argv)
{
    using namespace keldora;

    const Timing timing;
    const auto flags = Flags::parse(std::vector<std::string>{argv, argv + argc});
    if (flags.mcp) {
        assistants::run_bridge(running_program());
        return 0;
    }
    return desktop::run(flags, timing, assets::built());
}
