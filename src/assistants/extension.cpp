/*
 * Writes a zip archive with a manifest, an icon and a shell script that starts Keldora's bridge.
 * build_extension makes a new temporary folder, adds the three entries in turn and gives the
 * archive's path. The manifest and the archive share script_name, so the entry point and the
 * stored script can't differ.
 */
#include "assistants/extension.hpp"

#include "assistants/embedded.hpp"
#include "assistants/tools.hpp"
#include "base/files.hpp"
#include "base/handle.hpp"
#include "base/text.hpp"
#include "base/version.hpp"

#include <archive.h>
#include <archive_entry.h>

namespace keldora::claude {
namespace {

constexpr auto script_name = "server/keldora.sh";

std::string manifest()
{
    // Names and descriptions come from the same tools() that the protocol lists, so the two agree.
    Json tools = Json::array();
    for (const Json& tool : assistants::tools())
        tools.push_back({{"name", tool["name"]}, {"description", tool["description"]}});
    // The script is run through /bin/sh because its entry is stored as 0644, without permission to
    // execute.
    const Json start{{"command", "/bin/sh"}, {"args", Json::array({std::string{"${__dirname}/"} + script_name})}};

    return json::write_pretty(json::sorted({
        {"manifest_version", "0.3"},
        {"name", "keldora"},
        {"display_name", "Keldora"},
        {"version", base::version()},
        {"description", "See which free trials and subscriptions charge next, and cancel them in time."},
        {"author", {{"name", "Keldora"}}},
        {"icon", "icon.png"},
        {"compatibility", {{"platforms", Json::array({"linux"})}}},
        {"server", {{"type", "binary"}, {"entry_point", script_name}, {"mcp_config", start}}},
        {"tools", tools},
    }));
}

/// The program may have been installed somewhere else by the time that this runs.
std::string launcher(const std::filesystem::path& program)
{
    // exec replaces the shell, so the program takes over its standard input and output. Where
    // command -v finds nothing, the second word is empty and fails the -x test. The message goes
    // to standard error, since standard output carries the protocol.
    return fmt::format(R"sh(#!/bin/sh
for app in {} "$(command -v keldora)"; do
  [ -x "$app" ] && exec "$app" --mcp
done
echo "Keldora isn't on this computer any more." >&2
exit 1
)sh",
                       quoted(program));
}

bool add_file(archive* zip, const char* name, std::string_view content)
{
    const Handle<archive_entry, archive_entry_free> entry{archive_entry_new()};
    archive_entry_set_pathname(entry.get(), name);
    archive_entry_set_mode(entry.get(), AE_IFREG | 0644);
    archive_entry_set_size(entry.get(), std::ssize(content));
    return archive_write_header(zip, entry.get()) == ARCHIVE_OK &&
           archive_write_data(zip, content.data(), content.size()) == std::ssize(content);
}

} // namespace

std::string quoted(const std::filesystem::path& program)
{
    // Within single quotes a shell takes all but the quote itself literally, so /a/it's becomes
    // '/a/it'\''s'.
    return "'" + text::replace_all(program.native(), "'", R"('\'')") + "'";
}

Result<std::filesystem::path> build_extension(const std::filesystem::path& program)
{
    // Under a fixed name in a shared folder, another user could swap the script that Claude will run.
    const auto folder = TRY(files::make_temporary_folder("keldora-extension").map_error(&std::error_code::message));
    const auto file = folder / "Keldora.mcpb";

    const Handle<archive, archive_write_free> zip{archive_write_new()};
    archive_write_set_format_zip(zip.get());
    // Stops at the first failure. Closing is checked too, since the end of the archive is written
    // then.
    if (archive_write_open_filename(zip.get(), file.c_str()) != ARCHIVE_OK ||
        !add_file(zip.get(), "manifest.json", manifest()) ||
        !add_file(zip.get(), "icon.png", assistants::embedded::icon()) ||
        !add_file(zip.get(), script_name, launcher(program)) || archive_write_close(zip.get()) != ARCHIVE_OK)
        return fail("The extension for Claude couldn't be made.");
    return file;
}

} // namespace keldora::claude
