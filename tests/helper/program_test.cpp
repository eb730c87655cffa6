/*
 * Runs the built helper as a process of its own, feeds it requests as lines of JSON and compares
 * what it prints. The fixture writes the input to a scratch folder, starts the program once per
 * call and collects its output, so nothing carries over between calls except files and environment
 * variables. The tests cover the order of answers, the second try with a shorter mail, and the
 * reading of pictures, good and bad.
 */
#include "base/files.hpp"
#include "base/text.hpp"
#include "support/builders.hpp"
#include "support/programs.hpp"
#include "support/scripted_model.hpp"

#include <gmock/gmock.h>
#include <sys/stat.h>

namespace keldora::test {
namespace {

using testing::HasSubstr;

// The folder is declared first and so destroyed last, after the variables have been put back.
class HelperProgram : public testing::Test {
protected:
    /// All that the real program writes, to either output, before it ends of its own accord.
    std::string answers_to(const std::string& lines)
    {
        // The shell gets the program as $0 and the input file as $1, so neither path needs quoting
        // inside the script. exec puts the program in the shell's place, and the end of the file
        // is the end of its input.
        return run({"sh", "-c", R"(exec "$0" <"$1")", built_program("keldora-helper"), folder.write("input", lines)});
    }

    std::string extract(const std::string& body)
    {
        // The key "unknown" is there to show that a mail with more fields than expected is still
        // accepted.
        const Json email{{"from", "a"}, {"subject", "b"}, {"body", body}, {"sent", "c"}, {"unknown", 1}};
        return answers_to(json::write({{"id", 1}, {"cmd", "extract"}, {"email", email}}));
    }

    /// The picture's text, or the error.
    std::string read(const std::filesystem::path& picture)
    {
        Json answer = Json::parse(answers_to(json::write({{"id", 1}, {"cmd", "read_picture"}, {"path", picture}})));
        return answer[answer["ok"] ? "text" : "error"];
    }

    /// Has ImageMagick make a file.
    std::filesystem::path convert(process::Command arguments, const std::string& name)
    {
        // The output path has to come last on the command line, after the input and the options.
        arguments.insert(arguments.begin(), "convert");
        arguments.push_back(folder / name);
        run(arguments);
        return folder / name;
    }

    ScratchFolder folder;
    // Keeps a model configured on the machine that runs the tests out of them. Without an address
    // the status is "unsupported".
    ScopedVariable no_model{"KELDORA_MODEL_URL", std::nullopt};
    // No bus can be reached here, so reload_widget has to fail in the same way on every desktop.
    ScopedVariable no_bus{"DBUS_SESSION_BUS_ADDRESS", "unix:path=/nowhere"};
};

TEST_F(HelperProgram, AnswersEachRequestInOrderAndNothingElse)
{
    // The first five lines, counting the empty one, get no answer: they are no request, have no
    // id, or, as with id 1, carry a mail without its sent field. A null mail or a missing path
    // does get an error. Commands are matched by case, so AI_STATUS is unknown.
    EXPECT_EQ(answers_to(R"(
not json
[1]
{"cmd":"ai_status"}
{"id":1,"cmd":"extract","email":{"from":"","subject":"","body":""}}
{"id":2,"cmd":"ai_status","unknown":true}
{"id":3,"cmd":"AI_STATUS"}
{"id":4,"cmd":"extract","email":null}
{"id":5,"cmd":"read_picture"}
{"id":6,"cmd":"extract","email":{"from":"","subject":"","body":"","sent":""}}
{"id":7,"cmd":"reload_widget"}
)"),
              R"({"id":2,"ok":true,"status":"unsupported"}
{"id":3,"ok":false,"error":"unknown command"}
{"id":4,"ok":false,"error":"KeldoraRequestErrorDomain 1"}
{"id":5,"ok":false,"error":"KeldoraRequestErrorDomain 1"}
{"id":6,"ok":true,"status":"unavailable"}
{"id":7,"ok":false,"error":"KeldoraWidgetErrorDomain 1"}
)");
}

TEST_F(HelperProgram, TriesOnceMoreWithLessOfTheMailAndGoesThroughNoProxy)
{
    const HttpServer proxy{HttpServer::in_turn({{.status = 502}})};
    const ScopedVariable proxy_address{"http_proxy", proxy.url()};
    // Answers only prompts under 1400 bytes, so the mail of 5000 letters fails at first and
    // succeeds once it is shortened. A mail with "refuse" in it fails at any length.
    const ScriptedModel model{[](const std::string&, const std::string& prompt) {
        const bool fits = prompt.size() < 1400 && !text::contains(prompt, "refuse");
        return fits ? ScriptedModel::sorted_as("something else") : Json{};
    }};

    EXPECT_EQ(extract(std::string(5000, 'x')), R"({"id":1,"ok":true,"result":{"kind":"other","isTrial":false}})"
                                               "\n");
    EXPECT_EQ(extract("refuse"), R"({"id":1,"ok":false,"error":"KeldoraModelErrorDomain 2"})"
                                 "\n");
    // Two tries for the long mail and two for the refused one. "something else" needs no further
    // question, so the success adds none.
    EXPECT_EQ(model.chats().size(), 4);
    EXPECT_TRUE(proxy.requests().empty());
}

TEST_F(HelperProgram, ReadsEveryKindOfScreenshotAndPhoto)
{
    const auto page = screenshot_of("sign-up-german", folder.path());

    // A camera held upright stores its picture on its side, and says so in an Exif segment.
    using namespace std::string_literals;
    // The suffix s keeps the zero bytes, at which a plain literal would end when made into a
    // string. The literal is split before "Exif" because the E would otherwise be read as part of
    // the hexadecimal escape.
    const auto exif = "\xff\xe1\0\x22"
                      "Exif\0\0MM\0*\0\0\0\x08\0\x01\x01\x12\0\x03\0\0\0\x01\0\x06\0\0\0\0\0\0"s;
    const auto on_its_side = must(files::read(convert({page, "-resize", "300%", "-rotate", "-90"}, "side.jpg")));
    // Offset 2 is right behind the two-byte marker that opens a JPEG file.
    const auto photo = folder.write("photo.jpg", std::string{on_its_side}.insert(2, exif));

    for (const auto& picture : {page, photo, convert({page}, "page.webp"), convert({page}, "page.heic")})
        EXPECT_THAT(read(picture), HasSubstr("endet am 4. März 2027.\nDanach zahlst du 9,95 € pro Monat.\n"))
            << picture;
}

TEST_F(HelperProgram, FindsNoTextWhereThereIsNoneAndRefusesWhatIsNoPicture)
{
    const auto png = must(files::read(screenshot_of("sign-up-english", folder.path())));
    auto huge = must(files::read(convert({"-size", "8x8", "xc:white"}, "small.jpg")));
    // The search finds the frame header. Five bytes on, past marker, length and sample precision,
    // are height and width with two bytes each.
    huge.replace(huge.find("\xff\xc0") + 5, 4, "\xea\x60\xea\x60"); // It now claims sides of 60,000 pixels.
    // Opening a pipe that has no writer would normally block, so the helper has to refuse it
    // without waiting.
    ASSERT_EQ(::mkfifo((folder / "pipe").c_str(), 0600), 0);

    // An empty expectation means success with no text. The drawing is an SVG under a PNG name, so
    // the content decides and not the name. The 30 bytes of the cut file end inside the checksum
    // of its first chunk, since signature, length, type and data take 8 + 4 + 4 + 13 = 29.
    const std::pair<std::filesystem::path, std::string_view> cases[] = {
        {convert({"-seed", "1", "-size", "400x300", "plasma:green-skyblue"}, "landscape.jpg"), ""},
        {convert({"-size", "1x1", "xc:none"}, "dot.png"), ""},
        {folder / "missing.png", "KeldoraPictureErrorDomain 1"},
        {folder / "pipe", "KeldoraPictureErrorDomain 1"},
        {folder.write("empty.png", ""), "KeldoraPictureErrorDomain 2"},
        {folder.write("drawing.png", R"(<svg xmlns="http://www.w3.org/2000/svg" width="9" height="9"/>)"),
         "KeldoraPictureErrorDomain 2"},
        {folder.write("cut.png", png.substr(0, 30)), "KeldoraPictureErrorDomain 2"},
        {folder.write("huge.jpg", huge), "KeldoraPictureErrorDomain 3"},
    };
    for (const auto& [picture, expected] : cases)
        EXPECT_EQ(read(picture), expected) << picture;
}

TEST_F(HelperProgram, ReadsWithTheLanguagesThatAreInstalled)
{
    const auto page = screenshot_of("sign-up-german", folder.path());
    const auto listing = run({"dpkg-query", "--listfiles", "tesseract-ocr-deu"});
    // Points Tesseract at a folder that holds no language yet, which is why the first read must
    // fail with error 4.
    const ScopedVariable languages{"TESSDATA_PREFIX", folder.path()};
    EXPECT_EQ(read(page), "KeldoraPictureErrorDomain 4");

    // Linking the installed German data into that folder is all that changes between the two
    // reads.
    for (const auto file : text::words(listing))
        if (file.ends_with(".traineddata"))
            std::filesystem::create_symlink(file, folder / "deu.traineddata");
    EXPECT_THAT(read(page), HasSubstr("jederzeit kündigen"));
}

} // namespace
} // namespace keldora::test
