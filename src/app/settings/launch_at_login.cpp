/*
 * Switches launching at login by writing or removing one desktop entry, whose path both directions
 * take from entry_path, and turns an I/O error from either into a sentence that names the state
 * asked for.
 */
#include "app/settings/launch_at_login.hpp"

#include "base/environment.hpp"
#include "base/files.hpp"

namespace keldora::app::launch_at_login {
namespace {

constexpr int readable_by_all = 0644;

IoResult<std::filesystem::path> entry_path()
{
    const auto config = base::config_home();
    if (config.empty())
        return fail(std::make_error_code(std::errc::no_such_file_or_directory));
    return config / "autostart" / "app.keldora.desktop";
}

/// One argument of an Exec line. It is unescaped twice: as the value of a key, then as a quoted word.
std::string exec_argument(std::string_view text)
{
    // The key's escapes are undone first and the quoting second, so a quote is written as two
    // backslashes and the quote: the first pass leaves one backslash, the second the bare quote. A
    // backslash itself needs four. A percent sign is doubled, as a single one would start a field
    // code.
    std::string word;
    for (const char byte : text) {
        switch (byte) {
        case '\\': word += R"(\\\\)"; break;
        case '"':
        case '`':
        case '$': word.append(R"(\\)").push_back(byte); break;
        case '%': word += "%%"; break;
        case '\n': word += R"(\n)"; break;
        case '\r': word += R"(\r)"; break;
        default: word += byte;
        }
    }
    return '"' + word + '"';
}

std::string entry_for(const std::filesystem::path& program)
{
    return fmt::format("[Desktop Entry]\n"
                       "Type=Application\n"
                       "Name=Keldora\n"
                       "Comment=Reminds you before a free trial charges\n"
                       "Icon=app.keldora\n"
                       "Exec={} --hidden\n",
                       exec_argument(program.native()));
}

IoResult<> write_entry(const std::filesystem::path& program)
{
    if (program.empty())
        return fail(std::make_error_code(std::errc::no_such_file_or_directory));
    const auto path = TRY(entry_path());
    // The autostart folder may not exist yet, and the entry can't be written without it.
    TRY(files::make_folders(path.parent_path()));
    return files::write_atomically(path, entry_for(program), readable_by_all);
}

IoResult<> remove_entry()
{
    const auto path = TRY(entry_path());
    std::error_code error;
    // Removing a file that isn't there sets no error, so switching off twice succeeds.
    if (std::filesystem::remove(path, error); error)
        return fail(error);
    return {};
}

Result<> explained(std::string_view state, const IoResult<>& switched)
{
    if (!switched)
        return fail("Keldora couldn't switch launching at login {}: {}", state, switched.error().message());
    return {};
}

} // namespace

Result<> enable(const std::filesystem::path& program)
{
    return explained("on", write_entry(program));
}

Result<> disable()
{
    return explained("off", remove_entry());
}

} // namespace keldora::app::launch_at_login
