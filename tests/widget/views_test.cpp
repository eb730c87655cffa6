/*
 * Draws widgets into memory and checks them in two ways: by the elements that `draw_widget`
 * returns, with their areas, labels and links, and by the colours of single pixels. `charging_in`
 * builds an entry from days ahead of a fixed date, and `Drawing` renders it once and keeps both
 * results for the checks. The scale that a widget gets from text size and screen is tested apart,
 * as plain numbers.
 */
#include "base/iso_time.hpp"
#include "support/builders.hpp"
#include "widget/views/widget_view.hpp"

#include <gmock/gmock.h>
#include <sanitizer/lsan_interface.h>

#include <cstring>

namespace keldora::test {
namespace {

using namespace widget;
using testing::ElementsAre;
using testing::ElementsAreArray;

/// A Saturday.
const Now now{utc("2026-12-19 10:00"), Zone::utc};

/// With a trial for each number of days, whose name and id are that number too.
Entry charging_in(std::initializer_list<int> days, std::optional<std::string> price = "€15")
{
    // The trials keep the order of `days`, and a negative number makes one that has ended: -1 is
    // 18 December. Passing `{}` as the price means an unknown price, while leaving it out means
    // €15.
    Snapshot snapshot{.still = {eur(7799)}, .saved_total = {eur(21400)}};
    for (const int ahead : days)
        snapshot.trials.push_back(
            {ahead, fmt::format("In {}", ahead), {}, iso::format(now.today() + Days{ahead}), price});
    return {now, snapshot};
}

struct Drawing {
    Drawing(const Entry& entry, Family family, bool dark = false, double scale = 1)
        : surface{cairo_image_surface_create(CAIRO_FORMAT_RGB24, size_of(family, scale).width,
                                             size_of(family, scale).height)}
    {
        const Handle<cairo_t, cairo_destroy> cairo{cairo_create(surface.get())};
        elements = draw_widget(cairo.get(), entry, family, {.dark = dark, .scale = scale});
        // Cairo may hold back drawing, so it is flushed before `rgb_at` reads the memory directly.
        cairo_surface_flush(surface.get());
    }

    /// How many rows and columns of the picture hold something other than the surface.
    [[nodiscard]] std::pair<int, int> inked_extent() const
    {
        // Half way down the left edge lies bare surface, clear of the corners and the content.
        const auto surface_colour = rgb_at(0, cairo_image_surface_get_height(surface.get()) / 2);
        int rows = 0;
        int columns = 0;
        for (int y = 0; y < cairo_image_surface_get_height(surface.get()); ++y) {
            int inked = 0;
            for (int x = 0; x < cairo_image_surface_get_width(surface.get()); ++x)
                inked += rgb_at(x, y) != surface_colour ? 1 : 0;
            rows += inked > 0 ? 1 : 0;
            // This keeps the inked pixels of the fullest row, so gaps between letters don't count.
            // Rows with 3 and 5 inked pixels give 5, even if they share no column.
            columns = std::max(columns, inked);
        }
        return {rows, columns};
    }

    [[nodiscard]] std::uint32_t rgb_at(int x, int y) const
    {
        std::uint32_t pixel = 0;
        // Rows are a stride apart, which may be more than four bytes for each pixel of the width.
        const auto offset = y * cairo_image_surface_get_stride(surface.get()) + x * 4;
        std::memcpy(&pixel, cairo_image_surface_get_data(surface.get()) + offset, sizeof pixel);
        // RGB24 leaves the top byte unused, so its content must not take part in comparisons.
        return pixel & 0xffffff;
    }

    [[nodiscard]] std::vector<std::string> labels() const
    {
        std::vector<std::string> labels;
        for (const Element& element : elements)
            labels.push_back(element.label + (element.link ? " → " + *element.link : ""));
        return labels;
    }

    Handle<cairo_surface_t, cairo_surface_destroy> surface;
    std::vector<Element> elements;
};

TEST(WidgetViews, SayWhatTheyShowAndLinkEachTrial)
{
    // From {-1, 13, 1} the ended trial goes, and the small widget shows 13, the first in the
    // snapshot's order, not the soonest. The medium one has room for three of four trials. The
    // large one leaves out 13 because its calendar ends 12 days ahead. Without a price, the small
    // widget says so, while the medium one just omits it.
    const struct {
        Entry entry;
        Family family;
        std::vector<std::string> labels;
    } cases[] = {
        {{now, std::nullopt}, Family::small, {"Keldora", "Open the app once to fill this in."}},
        {{now, Snapshot{}}, Family::large, {"Nothing ends soon", "New trials show up here."}},
        {charging_in({-1}), Family::medium, {"Nothing ends soon", "You’ve saved €214 so far."}},
        {charging_in({-1, 13, 1}), Family::small, {"In 13, 13 days left, then €15 → keldora://trial/13"}},
        {charging_in({0}, {}), Family::small, {"In 0, Today, then an unknown price → keldora://trial/0"}},
        {charging_in({0, 1, 2, 3}, {}),
         Family::medium,
         {"In 0, Today → keldora://trial/0", "In 1, 1 day left → keldora://trial/1",
          "In 2, 2 days left → keldora://trial/2", "Still to save €77.99"}},
        {charging_in({13, 12}),
         Family::large,
         {"In 12, 12 days left, €15 → keldora://trial/12", "Still to save €77.99", "Saved €214"}},
    };
    for (const auto& [entry, family, labels] : cases)
        EXPECT_THAT(Drawing(entry, family).labels(), ElementsAreArray(labels));
}

TEST(WidgetViews, ColourTheBarByUrgencyAndFollowTheAppearance)
{
    // The days sit on both sides of each limit: up to 2 is red, 3 to 7 amber, 8 and more violet.
    // Red has a lighter shade for the dark appearance; amber is the same in both.
    const std::tuple<int, bool, std::uint32_t> bars[] = {
        {2, false, 0xe5484d}, {2, true, 0xf2555a}, {3, false, 0xf5a524}, {7, true, 0xf5a524}, {8, false, 0x8e8ff2},
    };
    for (const auto& [days, dark, colour] : bars) {
        const Drawing drawing{charging_in({days}), Family::small, dark};
        // The first point lies inside the bar, the second on the bare surface above the content.
        EXPECT_EQ(drawing.rgb_at(17, 24), colour) << days;
        EXPECT_EQ(drawing.rgb_at(85, 5), dark ? 0x1b1e37U : 0xffffffU);
    }
}

TEST(WidgetViews, GrowWholeWithLargeText)
{
    for (const Family family : {Family::small, Family::medium, Family::large}) {
        const auto entry = charging_in({1, 4, 9});
        const Drawing usual{entry, family};
        const Drawing larger{entry, family, false, 1.5};
        // The same labels in the same order let the loop below compare elements by index.
        EXPECT_EQ(larger.labels(), usual.labels());
        for (std::size_t index = 0; index < usual.elements.size(); ++index) {
            const auto& [area, label, link] = usual.elements[index];
            const auto& grown = larger.elements[index].area;
            // Words placed after others move by a pixel or two with the font's hinting.
            EXPECT_NEAR(grown.x, area.x * 1.5, 3) << label;
            EXPECT_NEAR(grown.bottom(), area.bottom() * 1.5, 3) << label;
        }
        // The words themselves are drawn larger, not only placed further apart.
        const auto [rows, columns] = usual.inked_extent();
        const auto [grown_rows, grown_columns] = larger.inked_extent();
        // The tolerance is a tenth of the usual extent: 100 inked rows must become 140 to 160.
        // Text left at its usual size would fall short of that.
        EXPECT_NEAR(grown_rows, rows * 1.5, rows * 0.1) << name_of(family);
        EXPECT_NEAR(grown_columns, columns * 1.5, columns * 0.1) << name_of(family);
    }
}

TEST(WidgetScale, FollowsLargeTextUpToTwiceAndStaysOnTheScreen)
{
    const Size screen{1280, 760};
    // Text size is followed up to 2, and 0 counts as 1. The large widget is held back by height:
    // 760 / 382 is 1.9895 and 560 / 382 is 1.466. Lack of room doesn't shrink it below its usual
    // size, so 300 by 300 still gives 1, though small text may, as 0.8 shows.
    const std::tuple<Family, double, Size, double> cases[] = {
        {Family::medium, 1, screen, 1},         {Family::medium, 1.5, screen, 1.5},
        {Family::large, 2, screen, 1.9895},     {Family::small, 2, screen, 2},
        {Family::small, 3, screen, 2},          {Family::medium, 0.8, screen, 0.8},
        {Family::large, 1.5, {300, 300}, 1},    {Family::medium, 2, {1024, 560}, 2},
        {Family::large, 2, {1024, 560}, 1.466}, {Family::small, 0, screen, 1},
    };
    for (const auto& [family, text_scale, room, expected] : cases)
        EXPECT_NEAR(widget_scale(family, text_scale, room), expected, 0.001) << name_of(family) << " at " << text_scale;
}

TEST(WidgetViews, LayFourCardsOverTheWeekBeforeEachCharge)
{
    const Drawing drawing{charging_in({0, 5, 6, 12, 12}), Family::large};
    // Fourteen days share the width of 332, about 23.7 each, beginning with yesterday. A charge in
    // n days ends its card in column n + 1, counted from 0.
    constexpr double column = 332.0 / 14;
    // Four cards and the two totals; the fifth trial, the second one at 12 days, finds no room.
    ASSERT_EQ(drawing.elements.size(), 4 + 2);

    std::vector<std::array<long, 3>> cards;
    for (const auto& [area, label, link] : std::span{drawing.elements}.subspan(1, 3))
        cards.push_back({std::lround((area.x - 16) / column), std::lround(area.width / column), std::lround(area.y)});
    // Each triple is first column, width in columns and top. The charge in 5 days covers columns 0
    // to 6, the one in 6 days 1 to 7, and the one in 12 days 7 to 13. The rows are 46 apart.
    EXPECT_THAT(cards, ElementsAre(ElementsAre(0, 7, 92), ElementsAre(1, 7, 138), ElementsAre(7, 7, 184)));
    // Today's card is too narrow for its label, which stands beside it and takes the click too.
    EXPECT_GT(drawing.elements[0].area.width, 2 * column + 8);
}

} // namespace
} // namespace keldora::test

/// Fontconfig keeps its configuration behind offsets, which the leak check cannot follow.
extern "C" const char* __lsan_default_suppressions()
{
    // The leak checker finds this function by its C name, so it stands outside the namespace.
    // Leaks with a matching library in their allocation stack go unreported; others still fail the
    // run.
    return "leak:libfontconfig";
}
