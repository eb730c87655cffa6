// Takes libFuzzer's place among the tests: runs each file in a folder once.

#include "base/files.hpp"
#include "fuzzer.hpp"

int main(int argc, char** argv)
{
    using namespace keldora;

    require(argc == 2, "a folder was named");
    const auto inputs = files::list(argv[1]).value();
    require(!inputs.empty(), "there are inputs");
    for (const auto& input : inputs) {
        std::fprintf(stderr, "%s\n", input.path().c_str());
        fuzz(files::read(input).value());
    }
}
