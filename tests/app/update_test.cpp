/*
 * Runs the updater on a scratch installation, with a local HTTP server for the feed and real
 * archives from tar and minisign. The fixture plays both sides: it packs, signs and publishes a
 * release, and launches an application that learns the feed's address and the maker's key from
 * environment variables. A test then looks or installs, and compares the answer, the files on
 * disk, the requests that reached the server and what the shell was asked to do. Replies are
 * shared between the test and the server's handler, so both reach them under one mutex.
 */
#include "app/app_fixture.hpp"
#include "app/build_settings.hpp"
#include "base/files.hpp"
#include "base/text.hpp"
#include "support/http_server.hpp"
#include "support/programs.hpp"

namespace keldora::test {
namespace {

using namespace std::chrono_literals;
using testing::ElementsAre;
using testing::IsEmpty;

// Which sentence comes tells how far an update got: no_answer is for the feed, stopped for
// fetching the archive, not_signed for the signature and the words signed with it, and not_placed
// for unpacking and swapping. not_ours comes before a request is made.
constexpr auto no_answer = "Keldora couldn't look for a new version. Check your connection and try again.";
constexpr auto stopped = "The download stopped. Try again.";
constexpr auto not_signed = "That download wasn't signed by Keldora, so it was thrown away.";
constexpr auto not_placed = "The new version couldn't be put in place. Nothing has changed.";
constexpr auto not_ours = "Keldora can't update itself where it is installed. Update it the way you installed it.";

/// Every name below the folder, with its permissions and content.
std::map<std::string, std::string> contents_of(const std::filesystem::path& folder)
{
    // A sorted map with paths relative to the folder, so that two folders in different places
    // compare equal whatever order the disk lists them in. What can't be read as a file counts
    // with empty content.
    std::map<std::string, std::string> contents;
    for (const auto& entry : std::filesystem::recursive_directory_iterator{folder})
        contents[entry.path().lexically_relative(folder)] =
            fmt::format("{:o} {}", static_cast<int>(entry.status().permissions()), files::read(entry).value_or(""));
    return contents;
}

/// An installed Keldora, and a maker who packs releases with tar and signs them with minisign.
class Update : public AppTest {
protected:
    // The members below are built before this body runs, so the environment is set by now. The
    // folder has to be filled and `program` has to point into it before the launch.
    Update()
    {
        make_folder(home, "lib/keldora", "old");
        make_folder(maker, "keldora", "new");
        program = folder / "keldora";
        launch();
    }
    // The members of this class are destroyed before those of its base. Ending the application
    // here keeps it from outliving the server and the variables that it uses.
    ~Update() override { application.reset(); }

    // The content also names a file under `share`: an old folder has `share/old`, a new one
    // `share/new`. If an update merged the folders instead of swapping them, `share/old` would
    // stay behind and the comparison would fail.
    static void make_folder(const ScratchFolder& in, const std::filesystem::path& path, std::string_view content)
    {
        for (const char* name : {"keldora", "keldora-helper", "keldora-widget", "install.sh"})
            in.write(path / name, content, 0755);
        in.write(path / "installed", "", 0644);
        in.write(path / "share" / content, content, 0644);
    }

    // `-W` makes a key without a password, as nobody is there to type one. The whole public key
    // file comes back as a single line of base64, the form in which the environment variable takes
    // it.
    std::string make_key(const std::string& name) const
    {
        run({"minisign", "-G", "-W", "-s", maker / name, "-p", maker / (name + ".pub")});
        return run({"base64", "-w0", maker / (name + ".pub")});
    }

    // `-P` keeps names that are absolute or climb with `..`, which tar would otherwise strip; the
    // bad archives need them. The same file is written over at each call, so the bytes are
    // returned.
    std::string pack(const process::Command& what = {"keldora"}) const
    {
        process::Command tar{"tar", "-czPf", maker / "archive", "-C", maker.path()};
        tar.insert(tar.end(), what.begin(), what.end());
        run(tar);
        return files::read(maker / "archive").value();
    }

    /// A signature whose trusted comment says what the archive is, as the maker's release steps write it.
    std::string sign(std::string_view archive, const char* key_name = "key", const char* mode = "-S",
                     const std::string& comment = "version:9.0.0 platform:" + std::string{app::update_platform}) const
    {
        // minisign puts the signature beside the signed file, as `signed.minisig`. The file stays
        // there until the next call, and reworded_signature builds on it.
        run({"minisign", mode, "-s", maker / key_name, "-t", comment, "-m", maker.write("signed", archive)});
        return run({"base64", "-w0", maker / "signed.minisig"});
    }

    std::string sign_as(std::string_view archive, const std::string& comment) const
    {
        return sign(archive, "key", "-S", comment);
    }

    /// The last signature, with other words in its trusted comment.
    std::string reworded_signature() const
    {
        // Turns `version:9.0.0` into `version:19.0.0` and leaves the rest alone. The signature
        // over the archive still holds, but the one that covers the trusted comment no longer
        // does. Needs an earlier call of `sign`.
        const auto file = text::replace_all(files::read(maker / "signed.minisig").value(), "version:", "version:1");
        return run({"base64", "-w0", maker.write("reworded", file)});
    }

    // The defaults, an empty reply and no signature, do for tests that never get as far as
    // checking the archive.
    void publish(std::string_view version, HttpReply archive = {}, std::string_view signature = "")
    {
        Json feed{{"version", version}, {"notes", "Finds more."}};
        feed["platforms"][app::update_platform] = {{"url", server.url("/archive")}, {"signature", signature}};
        serve("/latest.json", {.body = json::write(feed)});
        serve("/archive", std::move(archive));
    }

    void serve(const std::string& path, HttpReply reply)
    {
        const std::scoped_lock lock{mutex};
        site[path] = std::move(reply);
    }

    std::optional<engine::UpdateInfo> offered() { return must(app().engine.ui_state()).update; }

    /// Makes a round of the background loop, and gives the number of requests that it has caused.
    std::size_t round()
    {
        // Calls the hook itself instead of waiting for the loop, and joins the tasks so that their
        // requests have arrived before the count. The difference leaves out requests of earlier
        // steps.
        const auto before = server.requests().size();
        app().on.round({});
        app().tasks.join();
        return server.requests().size() - before;
    }

    const std::filesystem::path folder = home / "lib/keldora";
    // The order of the members matters from here on. `mutex` and `site` come before the server
    // whose handler uses them, so they outlive it; `address` needs the server's port, and `key`
    // needs the maker's folder.
    ScratchFolder maker;
    std::mutex mutex;
    std::map<std::string, HttpReply> site;
    HttpServer server{[this](const HttpRequest& request) {
        const std::scoped_lock lock{mutex};
        // What a test hasn't published is answered with 404, which the updater takes for a failed
        // look.
        return site.contains(request.path) ? site[request.path] : HttpReply{.status = 404};
    }};
    ScopedVariable address{"KELDORA_UPDATE_URL", server.url("/latest.json")};
    ScopedVariable key{"KELDORA_UPDATE_KEY", make_key("key")};
    // Without this the updater fetches over HTTPS alone, and the server here speaks plain HTTP.
    ScopedVariable plain{"KELDORA_UPDATE_PLAIN_HTTP", "1"};
};

TEST(UpdateFeed, OffersOnlyWhatIsNewerAndMadeForThisComputer)
{
    // Pretends that 1.9.0 is running. The result has two layers: a failure means that the feed
    // couldn't be understood, an empty value that it has nothing to offer.
    const auto read = [](std::string_view version, std::string_view platform = app::update_platform) {
        Json feed{{"version", version}};
        feed["platforms"][platform] = {{"url", "u"}, {"signature", "s"}};
        return app::update::newer_release(json::write(feed), "1.9.0");
    };

    // The parts compare as numbers, so 1.10.0 is above 1.9.0, and a leading `v` is allowed. A beta
    // of 1.9.1 is still newer than 1.9.0.
    for (const auto* newer : {"1.9.1", "1.10.0", "v2.0.0", "1.9.1-beta.1", "1.9.1+build-7"})
        EXPECT_TRUE(must(read(newer))) << newer;
    // A release candidate comes before its release, and what follows `+` doesn't count, so neither
    // 1.9.0-rc.1 nor 1.9.0+build-7 is newer than 1.9.0.
    for (const auto* not_newer : {"1.9.0", "1.8.11", "0.10.0", "1.9.0-rc.1", "1.9.0+build-7"})
        EXPECT_FALSE(must(read(not_newer))) << not_newer;
    // Exactly three numbers are required. The last case has twenty digits, more than 64 bits can
    // hold, and must fail instead of wrapping round to some other version.
    for (const auto* malformed : {"", "2", "2.0", "2.0.0.0", "2.x.0", "99999999999999999999.0.0"})
        EXPECT_FALSE(read(malformed)) << malformed;
    // A feed without this platform is well formed and simply offers nothing.
    EXPECT_FALSE(must(read("2.0.0", "linux-other")));
}

TEST_F(Update, LookingShowsWhatTheFeedOffers)
{
    EXPECT_TRUE(must(app().engine.ui_state()).updates_possible);
    publish("9.0.0");
    EXPECT_EQ(must(call("update_look")), true);

    // An error status, a page that isn't JSON, and a feed with a newer version but no platforms at
    // all count as no answer alike.
    for (const HttpReply& broken : {HttpReply{.status = 500}, {.body = "<html>"}, {.body = R"({"version":"9.1.0"})"}}) {
        serve("/latest.json", broken);
        EXPECT_EQ(call("update_look"), fail(no_answer)) << broken.body;
    }
    // The failed looks leave the earlier offer standing. It goes only when a feed that can be read
    // has nothing newer, as below.
    EXPECT_EQ(offered(), (engine::UpdateInfo{"9.0.0", "Finds more."}));

    publish("0.9.0");
    // Installing reads the feed afresh, so it finds that 9.0.0 is no longer offered and withdraws
    // the offer too.
    EXPECT_EQ(call("update_install"), fail("You already have the newest version."));
    EXPECT_FALSE(offered());
    EXPECT_EQ(must(call("update_look")), false);
}

TEST_F(Update, NeedsBothAnAddressAndAKey)
{
    for (const char* name : {"KELDORA_UPDATE_URL", "KELDORA_UPDATE_KEY"}) {
        // A blank value counts as none. It is set before the launch, and restored at the end of
        // the pass, so one of the two is lacking at a time.
        const ScopedVariable blank{name, " "};
        launch();
        EXPECT_FALSE(must(app().engine.ui_state()).updates_possible) << name;
        EXPECT_EQ(call("update_look"), fail("This build doesn't look for new versions."));
        EXPECT_EQ(round(), 0U);
    }
}

TEST_F(Update, LooksOnceADayAndAgainAfterAFailure)
{
    must(set({{"updates", false}}));
    EXPECT_EQ(round(), 0U);
    must(set({{"updates", true}}));
    // Nothing is published yet, so this look gets a 404. A failure doesn't use up the day: the
    // next round asks again without the clock having moved.
    EXPECT_EQ(round(), 1U);

    publish("9.0.0");
    EXPECT_EQ(round(), 1U);
    EXPECT_TRUE(offered());
    // One second short of a day is still too early; at exactly 24 hours the next look is due.
    clock.advance(24h - 1s);
    EXPECT_EQ(round(), 0U);
    clock.advance(1s);
    EXPECT_EQ(round(), 1U);

    launch({.demo = true});
    EXPECT_EQ(round(), 0U);
}

TEST_F(Update, ASignedReleaseTakesTheFoldersPlace)
{
    const auto archive = pack();
    // `-Sl` asks minisign for its legacy format, which signs the bytes of the file itself instead
    // of a hash of them. The updater has to accept both.
    for (const char* mode : {"-S", "-Sl"}) {
        // The pass before has replaced the folder and left an application that is about to quit,
        // so the next one begins with a new installation and a new launch.
        std::filesystem::remove_all(folder);
        make_folder(home, "lib/keldora", "old");
        launch();
        publish("9.0.0", {.body = archive}, sign(archive, "key", mode));

        EXPECT_EQ(must(call("update_install")), nullptr) << mode;
        app().tasks.join();
        EXPECT_EQ(contents_of(folder), contents_of(maker / "keldora"));
        // Nothing may be left beside the folder, neither an unpacked copy nor the old version.
        EXPECT_EQ(files::list(home / "lib")->size(), 1U);
        EXPECT_THAT(shell.actions.take(), ElementsAre("quit"));
        EXPECT_TRUE(application->updater.wants_restart());
        EXPECT_EQ(call("update_install"), fail("The new version is already on its way."));
    }
}

TEST_F(Update, ABadReleaseChangesNothing)
{
    // Taken one level above the installation, so that remains of an attempt beside the folder
    // would show up too.
    const auto before = contents_of(home / "lib");
    const auto expect_refusal = [&](const char* what, HttpReply archive, std::string signature, const char* answer) {
        // The feed names 9.0.0 every time, so no case is turned down for its version number alone.
        publish("9.0.0", std::move(archive), signature);
        EXPECT_EQ(call("update_install"), fail(answer)) << what;
        EXPECT_EQ(contents_of(home / "lib"), before) << what;
    };

    const auto good = pack();
    auto tampered = good;
    tampered[4] ^= 1; // In gzip's time stamp, which nothing but the signature protects.
    // A well-formed key that the application doesn't know: KELDORA_UPDATE_KEY still holds the
    // first one.
    make_key("stranger");
    expect_refusal("missing", {.status = 404}, sign(good), stopped);
    expect_refusal("cut", {.body = good, .fault = HttpReply::Fault::cut_body}, sign(good), stopped);
    expect_refusal("tampered", {.body = tampered}, sign(good), not_signed);
    expect_refusal("reworded", {.body = good}, reworded_signature(), not_signed);
    expect_refusal("a stranger's", {.body = good}, sign(good, "stranger"), not_signed);
    expect_refusal("unsigned", {.body = good}, "", not_signed);

    // Each was signed by the maker, but for something other than what the feed offers.
    const auto platform = std::string{" platform:"} + std::string{app::update_platform};
    // The signature itself is good here, but the words signed with it say 0.1.0 while the feed
    // says 9.0.0. Without that comparison a feed could pass off an old release as a new one.
    expect_refusal("an old release offered as new", {.body = good}, sign_as(good, "version:0.1.0" + platform),
                   not_signed);
    expect_refusal("an old release's bare comment", {.body = good}, sign_as(good, "version:0.1.0"), not_signed);
    expect_refusal("for another computer", {.body = good}, sign_as(good, "version:9.0.0 platform:linux-other"),
                   not_signed);
    expect_refusal("for no computer", {.body = good}, sign_as(good, "version:9.0.0"), not_signed);
    // Holds the wanted `version:9.0.0` inside a longer word, so a plain search for the text would
    // accept it.
    expect_refusal("with the version only mentioned", {.body = good},
                   sign_as(good, "preview-of-version:9.0.0" + platform), not_signed);

    maker.write("extra", "planted");
    // Points into the installation. An archive that unpacks this link first and then a file below
    // it would write through it, outside the place where the release is being unpacked.
    std::filesystem::create_directory_symlink(folder, maker / "link");
    // tar renames `extra` while packing, with a rule in the manner of sed. Commas separate its
    // parts because the new names contain slashes.
    const auto with_extra_at = [&](const std::string& name) {
        return pack({"--transform=s,^extra," + name + ",", "keldora", "extra"});
    };
    const std::pair<const char*, std::string> signed_but_bad[] = {
        {"climbing out", with_extra_at("../keldora/keldora")},
        {"absolute", with_extra_at(program)},
        {"through a link", pack({"--transform=s,^extra,link/keldora,", "keldora", "link", "extra"})},
        {"without the program", pack({"keldora/installed"})},
        {"half an archive", good.substr(0, good.size() / 2)},
    };
    // Each is signed just as it is, the half archive too, so the signature holds and the refusal
    // has to come from the unpacking or from what was unpacked.
    for (const auto& [what, archive] : signed_but_bad)
        expect_refusal(what, {.body = archive}, sign(archive), not_placed);

    // After so many refusals the application must not have been asked to quit even once.
    EXPECT_THAT(shell.actions.take(), IsEmpty());
}

TEST_F(Update, FetchesNothingButOverHttps)
{
    const auto before = contents_of(home / "lib");
    const auto archive = pack();
    publish("9.0.0", {.body = archive}, sign(archive));
    // Unsets the variable after the launch. That it still takes effect shows that the updater
    // reads it when it fetches, not when it starts.
    const ScopedVariable only_https{"KELDORA_UPDATE_PLAIN_HTTP", std::nullopt};

    EXPECT_EQ(call("update_look"), fail(no_answer));
    EXPECT_EQ(call("update_install"), fail(no_answer));
    // Not even the feed was asked for: the address is turned down before a connection is made.
    EXPECT_THAT(server.requests(), IsEmpty());
    EXPECT_EQ(contents_of(home / "lib"), before);
}

TEST_F(Update, ASecondPressFindsTheFirstUnderWay)
{
    publish("9.0.0", {.fault = HttpReply::Fault::silence});
    // Called without the fixture's `call`, since that waits for an answer and the silent archive
    // keeps this one from coming.
    app().commands.call("update_install", Json::object(), [](const Result<Json>&) {});
    // The first request is for the feed and the second for the archive. Once both are in, the
    // first install is known to be in the middle of its download.
    ASSERT_TRUE(eventually([&] { return server.requests().size() == 2; }));

    EXPECT_EQ(call("update_install"), fail("The new version is already on its way."));
}

TEST_F(Update, LeavesAFolderAloneThatIsNotJustARelease)
{
    // A file that no release brought. Replacing the folder would delete it, so the update is
    // refused.
    const auto foreign = home.write("lib/keldora/notes.txt", "mine");
    EXPECT_EQ(call("update_install"), fail(not_ours));

    std::filesystem::remove(foreign);
    // The other sign of a release is the `installed` file. Without it the folder is left alone
    // even though the rest is in place.
    std::filesystem::remove(folder / "installed");
    EXPECT_EQ(call("update_install"), fail(not_ours));
    EXPECT_THAT(server.requests(), IsEmpty());
}

} // namespace
} // namespace keldora::test
