/*
 * Checks how one pair of a URL's query is set while the other pairs keep their exact spelling.
 */
#include "base/url.hpp"

#include <gtest/gtest.h>

namespace keldora::test {
namespace {

TEST(Url, SetsOnePairOfAQueryAndLeavesTheOthersAsWritten)
{
    // Names are compared decoded, so %24top is $top but %24topx isn't. A pair found is replaced
    // and its repeats are dropped. Otherwise the pair is added at the end, before any fragment and
    // without doubling a trailing "&".
    const struct {
        const char* address;
        const char* expected;
    } cases[] = {
        {"https://x.example/a?%24top=50&%24skip=5", "https://x.example/a?%24top=1&%24skip=5"},
        {"https://x.example/a?$skip=5&$top=50&$top=9", "https://x.example/a?$skip=5&%24top=1"},
        {"https://x.example/a?$skiptoken=Ab%2Bc+d&", "https://x.example/a?$skiptoken=Ab%2Bc+d&%24top=1"},
        {"https://x.example/a", "https://x.example/a?%24top=1"},
        {"https://x.example/a?b=1#part", "https://x.example/a?b=1&%24top=1#part"},
        {"https://x.example/a?%24topx=2", "https://x.example/a?%24topx=2&%24top=1"},
    };
    for (const auto& [address, expected] : cases)
        EXPECT_EQ(url::with_pair(address, "$top", "1"), expected) << address;
}

} // namespace
} // namespace keldora::test
