/*
 * Drops real pictures on the application and checks the guess or the message that the page is
 * sent. Each drop waits for the two events that it causes, and takes them so that the next one
 * counts from zero.
 */
#include "app/app_fixture.hpp"
#include "support/programs.hpp"

namespace keldora::test {
namespace {

class DroppedPicture : public AppTest {
protected:
    DroppedPicture()
    {
        // Has to be set before `launch`, since pictures are read only when this is the built
        // program.
        program = built_program("keldora");
        launch();
    }

    /// The payload that follows "reading".
    std::string drop(const std::filesystem::path& picture)
    {
        app().on.file_dropped(picture);
        EXPECT_TRUE(eventually([&] { return shell.actions.size() == 2; }));
        const auto events = shell.actions.take();
        EXPECT_EQ(events.at(0), R"(picture "reading")");
        return events.at(1).substr(std::string_view{"picture "}.size());
    }

    // Draws the words as SVG and converts them. They go into the markup as they are, and each call
    // overwrites `note.png`.
    std::filesystem::path picture_saying(const std::string& words)
    {
        const auto page =
            R"(<svg width="500" height="80"><text x="20" y="45" font-size="18">)" + words + "</text></svg>";
        run({"rsvg-convert", "--output", home / "note.png", home.write("note.svg", page)});
        return home / "note.png";
    }

    // As a member it is set before the constructor's body runs, so `launch` already sees the time
    // zone.
    ScopedVariable zone{"TZ", "UTC"};
};

TEST_F(DroppedPicture, OfASignUpPageGivesItsServiceEndAndPrice)
{
    const std::tuple<std::string, std::string, std::string, int> pages[] = {
        {"sign-up-english", "Spotify", "2027-01-18", 1199},
        {"sign-up-german", "Audible", "2027-03-04", 995},
    };
    for (const auto& [page, service, ends_on, price] : pages) {
        Json guess = Json::parse(drop(screenshot_of(page, home.path())));
        guess.erase("started_on");
        EXPECT_EQ(guess, (Json{{"service", service},
                               {"ends_on", ends_on},
                               {"price_minor", price},
                               {"currency", "EUR"},
                               {"billing_period", "monthly"}}));
    }
}

TEST_F(DroppedPicture, GivesWhatLittleThereIsOrSaysWhyItCannot)
{
    // The date has passed by the fixture's clock and no service is named, so only the price is
    // given: $12.50 as 1250 cents.
    EXPECT_EQ(drop(picture_saying("Valid until 3 May 2026. Then $12.50")), R"({"price_minor":1250,"currency":"USD"})");
    EXPECT_EQ(drop(picture_saying(" ")), R"("There's no readable text in that picture.")");
    EXPECT_EQ(drop(home.write("notes.txt", "Hello")), R"("Keldora couldn't read that. Drop a screenshot or a photo.")");

    program = home / "keldora";
    launch();
    EXPECT_EQ(drop(home / "note.png"), R"("Pictures can only be read in the real app.")");
}

} // namespace
} // namespace keldora::test
