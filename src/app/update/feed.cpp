/*
 * Finds where updates are announced, reads the announcement and checks a signature's comment
 * against it. feed gives the address and key, or nothing when the key is empty or the address
 * invalid. newer_release turns a document into a Release only when its version is above the
 * running one and it has a download for this platform. vouches_for then ties a signature's comment
 * to that very release, and may_fetch judges an address by its scheme.
 */
#include "app/update/feed.hpp"

#include "app/build_settings.hpp"
#include "base/environment.hpp"
#include "base/glib.hpp"
#include "base/json.hpp"
#include "base/text.hpp"

#include <array>

namespace keldora::app::update {
namespace {

/// A semantic version. Pre-releases need no order among themselves, as the running version is never one.
struct Version {
    std::array<std::uint64_t, 3> numbers{};
    // Must stay after numbers: the comparison goes member by member and false sorts below true, so
    // 1.4.0-beta comes before 1.4.0 but after 1.3.9.
    bool is_final = true;

    auto operator<=>(const Version&) const = default;
};

Result<Version> parse_version(std::string_view name)
{
    // The build part is cut first, as it may hold a hyphen itself. v1.4.0-beta.2+a-7 becomes
    // v1.4.0-beta.2, then v1.4.0, then the numbers 1, 4 and 0; is_final is false because the
    // second cut removed something.
    const auto without_build = name.substr(0, name.find('+'));
    const auto core = without_build.substr(0, without_build.find('-'));
    const auto parts = text::split(core.substr(core.starts_with('v') ? 1 : 0), '.');

    Version version{.is_final = core == without_build};
    for (std::size_t i = 0; i < version.numbers.size(); ++i) {
        const auto number =
            parts.size() == version.numbers.size() ? text::parse_number<std::uint64_t>(parts[i]) : std::nullopt;
        if (!number)
            return fail("the feed's version isn't a semantic version");
        version.numbers[i] = *number;
    }
    return version;
}

/// Whoever chooses the key chooses the code that runs, so only the tests' build takes one from outside.
std::string signing_key()
{
    const auto given = app::is_test_build ? base::environment("KELDORA_UPDATE_KEY") : std::nullopt;
    return std::string{text::trim(given.value_or(std::string{app::update_key}))};
}

/// The value of the comment's word `name:value`, or none.
std::optional<std::string_view> value_in(std::string_view comment, std::string_view name)
{
    // The length is tested before the index is used, and the colon keeps version from matching
    // versions:2.
    for (const auto word : text::words(comment))
        if (word.size() > name.size() && word.starts_with(name) && word[name.size()] == ':')
            return word.substr(name.size() + 1);
    return std::nullopt;
}

} // namespace

std::optional<Feed> feed()
{
    auto address = base::environment("KELDORA_UPDATE_URL").value_or(std::string{app::update_feed});
    auto key = signing_key();
    if (key.empty() || !g_uri_is_valid(address.c_str(), G_URI_FLAGS_NONE, nullptr))
        return std::nullopt;
    return Feed{std::move(address), std::move(key)};
}

bool may_fetch(std::string_view address)
{
    const std::string given{address};
    // Null when the address has no scheme, so it is tested before each comparison.
    const glib::String scheme{g_uri_parse_scheme(given.c_str())};
    if (scheme && text::equal_ignoring_ascii_case(scheme.get(), "https"))
        return true;
    // Test servers on this computer speak plain HTTP; no other build may be pointed at one.
    return app::is_test_build && base::environment("KELDORA_UPDATE_PLAIN_HTTP").has_value() && scheme &&
           text::equal_ignoring_ascii_case(scheme.get(), "http");
}

Result<std::optional<Release>> newer_release(std::string_view document, std::string_view running)
{
    const auto newest = TRY(json::parse(document));
    Release release;
    TRY(json::read(newest, "version", release.info.version));
    // An equal version counts as not newer, which is an empty result and not an error.
    if (TRY(parse_version(release.info.version)) <= TRY(parse_version(running)))
        return std::nullopt;

    const Json& platforms = json::member(newest, "platforms");
    TRY(json::expect_object(platforms, "platforms"));
    const Json& download = json::member(platforms, app::update_platform);
    if (download.is_null())
        return std::nullopt;

    release.info.notes = TRY(json::field<std::optional<std::string>>(newest, "notes")).value_or("");
    TRY(json::read(download, "url", release.url));
    TRY(json::read(download, "signature", release.signature));
    return release;
}

Result<> vouches_for(std::string_view comment, const Release& release)
{
    // A missing word gives none, which equals no text, so it fails too. Versions are compared as
    // written: v1.4.0 doesn't match 1.4.0.
    if (value_in(comment, "version") != release.info.version)
        return fail("the signature is for another version than {}: \"{}\"", release.info.version, comment);
    if (value_in(comment, "platform") != app::update_platform)
        return fail("the signature is for another kind of computer: \"{}\"", comment);
    return {};
}

} // namespace keldora::app::update
