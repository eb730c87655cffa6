#include "app/flags.hpp"
#include "app/timing.hpp"
#include "desktop/launcher.hpp"

int main(int argc, char** argv)
{
    using namespace keldora;

    const Timing timing;
    const auto flags = Flags::parse(std::vector<std::string>{argv, argv + argc});
    return desktop::run(flags, timing, assets::built());
}
