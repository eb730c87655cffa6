/*
 * Holds SharedList to copying on change: copies share their entries until one of them is changed,
 * and a list that shares with no other is changed in place. Comparing data pointers shows whether
 * entries are shared, and comparing items shows that a change stayed in its own copy.
 */
#include "base/shared_list.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace keldora::test {
namespace {

using Names = SharedList<std::string>;

TEST(SharedList, ACopyThatIsChangedLeavesTheOthersAsTheyWere)
{
    const Names first{"Figma", "Netflix"};
    Names second = first;
    ASSERT_EQ(second.data(), first.data()) << "a copy shares the entries";

    // Each case reaches the entries by another mutable route. The last one changes nothing, but
    // asking for edit() must leave the contents alone too.
    const auto cases = {
        std::pair<void (*)(Names&), std::vector<std::string>>{[](Names& names) { names[0] = "Canva"; },
                                                              {"Canva", "Netflix"}},
        {[](Names& names) { names.push_back("Canva"); }, {"Figma", "Netflix", "Canva"}},
        {[](Names& names) { names.erase(names.begin()); }, {"Netflix"}},
        {[](Names& names) { names.insert(names.end(), "Canva"); }, {"Figma", "Netflix", "Canva"}},
        {[](Names& names) { names.front() = "Canva"; }, {"Canva", "Netflix"}},
        {[](Names& names) { std::ignore = names.edit(); }, {"Figma", "Netflix"}},
    };
    for (const auto& [change, expected] : cases) {
        Names copy = first;
        // Three lists share the entries when the change runs, so it has to part from both held and
        // first.
        const Names held = copy;
        change(copy);
        EXPECT_EQ(copy.items(), expected);
        EXPECT_EQ(held.items(), first.items());
        EXPECT_EQ(first.items(), (std::vector<std::string>{"Figma", "Netflix"}));
    }
}

TEST(SharedList, AListHeldByNoOtherIsChangedWhereItIs)
{
    Names names{"Figma", "Netflix"};
    {
        const Names gone = names;
    }
    // The pointer is taken after gone has ended, when names holds the entries alone. The
    // assignment may then reuse them, and the address stays the same.
    const auto* entries = names.data();
    names[1] = "Canva";
    EXPECT_EQ(names.data(), entries);

    // Moved or not, the other copy still holds its entries.
    Names moved = std::move(names);
    EXPECT_EQ(names, moved); // NOLINT(bugprone-use-after-move): a moved list keeps what it held
    EXPECT_EQ(moved, (Names{"Figma", "Canva"}));
    EXPECT_NE(moved, (Names{"Figma"}));
}

} // namespace
} // namespace keldora::test
