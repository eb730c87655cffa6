#include "connectors/spark/tool.hpp"

#include "base/environment.hpp"
#include "base/files.hpp"
#include "base/json.hpp"
#include "base/process.hpp"
#include "base/text.hpp"
#include "connectors/spark/answers.hpp"

#include <algorithm>
#include <span>

namespace keldora::spark {
namespace {

constexpr auto service_name = "Spark";
constexpr std::size_t most_quoted_characters = 160;

constexpr std::string_view not_running_words[] = {"not running", "connect", "launch"};
constexpr std::string_view access_words[] = {"access", "settings", "disabled", "enable", "permission"};

connectors::SourceError explain(const process::Error& error)
{
    switch (error.kind) {
    case process::Error::Kind::not_found:
        return connectors::SourceError::needs_access("Spark isn't on this computer any more.");
    case process::Error::Kind::timed_out: return connectors::SourceError::unreachable(service_name);
    case process::Error::Kind::stopped: return connectors::stopped_error();
    default: return connectors::io_error("Spark couldn't be asked", error.message);
    }
}

connectors::SourceError explain(const Said& said)
{
    const auto message = text::lower(said.message);
    const auto mentions = [&](std::span<const std::string_view> words) {
        return std::ranges::any_of(words, [&](std::string_view word) { return text::contains(message, word); });
    };
    if (mentions(not_running_words))
        return connectors::SourceError::unreachable(service_name);
    if (mentions(access_words))
        return not_shared();
    return connectors::SourceError::failed(
        fmt::format("Spark said: {}", text::first_characters(said.message, most_quoted_characters)));
}

} // namespace

connectors::SourceError not_shared()
{
    return connectors::SourceError::needs_access(
        "Spark isn't letting Keldora read yet. In Spark, open Settings, AI Agents. Every account there starts on "
        "Off: click the small icon beside it and choose Read.");
}

std::optional<std::filesystem::path> find_app()
{
    for (const auto& folder : {base::home_folder(), std::filesystem::path{"/"}})
        if (auto app = folder / "Applications/Spark Desktop.app"; !folder.empty() && files::is_folder(app))
            return app;
    return std::nullopt;
}

Result<Json, RunError> run(const Tool& tool, const std::vector<std::string>& arguments, const std::stop_token& stop)
{
    process::Command command{tool.path};
    command.insert(command.end(), arguments.begin(), arguments.end());
    command.emplace_back("--json");

    const auto finished = process::run(command, tool.time_limit, stop);
    if (!finished)
        return fail(RunError{explain(finished.error())});
    auto answer = json::parse(finished->output);
    if (!answer)
        return fail(RunError{connectors::SourceError::unreachable(service_name)});
    if (auto message = text_in(json::member(*answer, "error"), "message"))
        return fail(RunError{Said{std::move(*message)}});
    return Result<Json, RunError>(tl::in_place, std::move(*answer));
}

connectors::SourceError classify(const RunError& error)
{
    const auto* const said = std::get_if<Said>(&error);
    return said ? explain(*said) : std::get<connectors::SourceError>(error);
}

bool can_ask_for(std::string_view key)
{
    return !key.empty() && !key.starts_with('-') && key.find('\0') == std::string_view::npos;
}

connectors::SourceResult<std::size_t> count_shared(const Tool& tool, const std::stop_token& stop)
{
    const auto answer = run(tool, {"accounts"}, stop).map_error(classify);
    if (answer)
        return std::ranges::count_if(list_in(*answer, "accounts"), is_shared);
    if (answer.error().kind == connectors::SourceError::Kind::needs_access)
        return 0;
    if (answer.error().kind == connectors::SourceError::Kind::unreachable)
        return fail(connectors::SourceError::needs_access(
            "Spark doesn't answer. Open it, then press Setup CLI under Settings, AI Agents."));
    return fail(answer.error());
}

std::vector<std::string> own_addresses(const Tool& tool, const std::stop_token& stop)
{
    std::vector<std::string> addresses;
    if (const auto answer = run(tool, {"accounts"}, stop))
        for (const Json& account : list_in(*answer, "accounts"))
            if (auto owner = sender(account))
                addresses.push_back(std::move(owner->address));
    return addresses;
}

connectors::SourceResult<std::optional<MailMessage>> message_by_id(const Tool& tool, std::string_view id,
                                                                   const std::stop_token& stop)
{
    const std::string key{id.starts_with(id_prefix) ? id.substr(id_prefix.size()) : ""};
    if (!can_ask_for(key))
        return std::nullopt;

    const auto thread = run(tool, {"thread", key}, stop);
    if (!thread) {
        auto error = classify(thread.error());
        if (std::holds_alternative<Said>(thread.error()) && error.kind != connectors::SourceError::Kind::needs_access)
            return std::nullopt;
        return fail(std::move(error));
    }
    for (const Json& message : list_in(*thread, "messages"))
        if (message_key(message) == key)
            return read_message(message, text_in(*thread, "subject").value_or(""), own_addresses(tool, stop));
    return std::nullopt;
}

} // namespace keldora::spark
