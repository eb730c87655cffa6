#include "connectors/apple_mail/mail_store.hpp"

#include "base/text.hpp"
#include "connectors/folder_names.hpp"

namespace keldora::apple_mail {
namespace {

namespace fs = std::filesystem;

template <std::unsigned_integral Number>
std::optional<Number> parse_count(std::string_view text)
{
    return text::parse_number<Number>(text.substr(text.starts_with('+') ? 1 : 0));
}

/// A mailbox is named by its server, and must not lead out of the store.
bool is_plain_component(std::string_view name)
{
    using namespace std::string_view_literals;
    return !name.empty() && name != "." && name != ".." && name.find_first_of("/\\\0"sv) == std::string_view::npos;
}

/// imap://account/Bills/2026 is kept in account/Bills.mbox/2026.mbox.
std::optional<fs::path> mailbox_folder(const fs::path& store, std::string_view url)
{
    if (const auto scheme_end = url.find("://"); scheme_end != std::string_view::npos)
        url.remove_prefix(scheme_end + 3);

    std::optional<fs::path> folder;
    for (const auto piece : text::split(url, '/')) {
        if (piece.empty())
            continue;
        const auto name = connectors::decode_segment(piece);
        if (!is_plain_component(name))
            return std::nullopt;
        folder = folder ? *folder / (name + ".mbox") : store / name;
    }
    return folder;
}

std::vector<fs::path> candidate_folders(const fs::path& store, std::string_view url)
{
    const auto mailbox = mailbox_folder(store, url);
    if (!mailbox)
        return {};
    std::vector<fs::path> folders{*mailbox / "Data", *mailbox};
    if (const auto entries = files::list(*mailbox))
        for (const auto& entry : *entries)
            if (auto data = entry.path() / "Data"; files::is_folder(data))
                folders.push_back(std::move(data));
    return folders;
}

/// The thousands of a row are folders, last digit first: 123456 is in 3/2/1/Messages.
fs::path messages_folder(std::int64_t row)
{
    fs::path folder;
    for (auto thousands = row / 1000; thousands > 0; thousands /= 10)
        folder /= std::to_string(thousands % 10);
    return folder / "Messages";
}

} // namespace

IoResult<std::optional<fs::path>> newest_store(const fs::path& root)
{
    std::optional<fs::path> newest;
    std::optional<std::uint32_t> highest;
    for (const auto& entry : TRY(files::list(root))) {
        const auto name = entry.path().filename().string();
        const auto number = name.starts_with('V') ? parse_count<std::uint32_t>(name.substr(1)) : std::nullopt;
        if (number > highest && files::is_folder(entry.path())) {
            newest = entry.path();
            highest = number;
        }
    }
    return newest;
}

connectors::SourceError access_error(std::error_code error)
{
    if (error == std::errc::no_such_file_or_directory)
        return connectors::SourceError::needs_access("Apple Mail hasn't been set up on this computer.");
    if (error == std::errc::permission_denied || error == std::errc::operation_not_permitted)
        return connectors::SourceError::needs_access("Keldora isn't allowed to read Apple Mail's folder.");
    return connectors::io_error("Apple Mail couldn't be read", error);
}

std::optional<fs::path> MessageFiles::find(const std::string& mailbox_url, std::int64_t row)
{
    const auto [known, is_new] = folders_.try_emplace(mailbox_url);
    if (is_new)
        known->second = candidate_folders(store_, mailbox_url);

    for (const auto& folder : known->second)
        for (const char* const ending : {".emlx", ".partial.emlx"})
            if (auto file = folder / messages_folder(row) / (std::to_string(row) + ending); files::is_file(file))
                return file;
    return std::nullopt;
}

std::optional<std::string_view> message_in(std::string_view emlx)
{
    const auto line_end = emlx.find('\n');
    const auto length = parse_count<std::uint64_t>(text::trim(emlx.substr(0, line_end)));
    if (line_end == std::string_view::npos || !length)
        return std::nullopt;
    return emlx.substr(line_end + 1, *length);
}

} // namespace keldora::apple_mail
