#include "base/files.hpp"
#include "base/json.hpp"
#include "core/source_label.hpp"
#include "support/builders.hpp"

#include <gtest/gtest.h>

namespace keldora::test {
namespace {

TEST(SourceLabel, IsWhatThePagesCallEachKind)
{
    // The pages' test reads the same labels, so that an inbox's row and the kinds offered can't drift apart.
    const auto labels = must(json::parse(must(files::read(KELDORA_SOURCE_LABELS)))).at("labels");
    for (std::size_t i = 0; i < names(SourceKind{}).size(); ++i) {
        const auto kind = static_cast<SourceKind>(i);
        const auto label = core::label(kind);
        SCOPED_TRACE(name_of(kind));
        if (label.empty()) {
            EXPECT_FALSE(labels.contains(name_of(kind)));
            continue;
        }
        EXPECT_EQ(labels.value(name_of(kind), ""), label);
        EXPECT_EQ(core::kind_labelled(label), kind);
    }
}

TEST(SourceLabel, NamesNoKindForWhatIsNotALabel)
{
    for (const std::string_view source : {"", "imap.gmail.com", "gmail", "Gmail ", "Another inbox"})
        EXPECT_EQ(core::kind_labelled(source), std::nullopt) << source;
}

} // namespace
} // namespace keldora::test
