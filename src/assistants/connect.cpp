/*
 * Finds the Claude app and the claude command line tool on this computer, and registers the
 * program with either of them. assistant_setup just looks for them and composes the texts to copy.
 * connect_assistant does the work, through the tool's own mcp commands or by opening a newly built
 * extension with the app. Both refuse an empty program path before anything else.
 */
#include "assistants/connect.hpp"

#include "assistants/extension.hpp"
#include "base/desktop_entry.hpp"
#include "base/environment.hpp"
#include "base/files.hpp"
#include "base/json.hpp"
#include "base/process.hpp"
#include "base/text.hpp"

namespace keldora::claude {

void to_json(Json& json, const AssistantSetup& setup)
{
    json["app"] = setup.app;
    json["code"] = setup.code;
    json["command"] = setup.command;
    json["config"] = setup.config;
}

namespace {

namespace fs = std::filesystem;

constexpr auto no_program = "Keldora can't find its own program.";
// Holds for each run of the tool, so removing and adding can take a minute between them.
constexpr std::chrono::seconds claude_code_patience{30};

std::optional<fs::path> find_claude_app()
{
    return desktop_entry::find("Claude");
}

std::optional<fs::path> find_claude_code()
{
    std::vector<fs::path> folders{base::home_folder() / ".local/bin", base::home_folder() / ".claude/local"};
    const auto path = base::environment("PATH").value_or("");
    for (const auto folder : text::split(path, ':'))
        folders.emplace_back(folder);

    // The two folders under home come before those of PATH, so a claude found there wins. Empty
    // and relative entries are passed over, as they would depend on the current folder.
    for (const auto& folder : folders)
        if (folder.is_absolute() && files::is_file(folder / "claude"))
            return folder / "claude";
    return std::nullopt;
}

Result<> connect_claude_code(const fs::path& program, const std::stop_token& stop)
{
    const auto claude = find_claude_code();
    if (!claude)
        return fail("Claude Code isn't on this computer.");

    // An earlier registration may name another path. Usually there is none to remove.
    std::ignore = process::run({*claude, "mcp", "remove", "--scope", "user", "keldora"}, claude_code_patience, stop);

    // The program and its argument come after "--", or the tool could take --mcp for an option of
    // its own.
    const auto added = process::run({*claude, "mcp", "add", "--scope", "user", "keldora", "--", program, "--mcp"},
                                    claude_code_patience, stop);
    if (!added)
        return fail(added.error().kind == process::Error::Kind::timed_out ? "Claude Code didn't answer."
                                                                          : added.error().message);
    if (added->status != 0)
        return fail("Claude Code didn't accept it. Copy the command below and run it in a terminal.");
    return {};
}

Result<> connect_claude_app(const fs::path& program)
{
    const auto claude = find_claude_app();
    if (!claude)
        return fail("The Claude app isn't on this computer.");
    // Success means that the extension was handed to the app, not that the user has accepted it
    // there.
    if (const auto opened = desktop_entry::launch(*claude, TRY(build_extension(program))); !opened)
        return fail("The Claude app couldn't be opened: {}", opened.error());
    return {};
}

} // namespace

Result<AssistantSetup> assistant_setup(const fs::path& program)
{
    if (program.empty())
        return fail(no_program);
    Json config;
    config["mcpServers"]["keldora"] = {{"args", Json::array({"--mcp"})}, {"command", program.string()}};
    // The command is meant for a shell and needs the path quoted; the JSON takes the plain path,
    // with --mcp as a separate argument.
    return AssistantSetup{.app = find_claude_app().has_value(),
                          .code = find_claude_code().has_value(),
                          .command = fmt::format("claude mcp add --scope user keldora -- {} --mcp", quoted(program)),
                          .config = json::write_pretty(config)};
}

Result<> connect_assistant(std::string_view to, const fs::path& program, const std::stop_token& stop)
{
    if (program.empty())
        return fail(no_program);
    return to == "code" ? connect_claude_code(program, stop) : connect_claude_app(program);
}

} // namespace keldora::claude
