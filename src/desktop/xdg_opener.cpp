#include "desktop/xdg_opener.hpp"

#include "base/environment.hpp"
#include "base/files.hpp"
#include "base/glib.hpp"
#include "base/process.hpp"
#include "base/text.hpp"

#include <algorithm>
#include <cstdio>

namespace keldora::desktop {
namespace {

/// On some desktops xdg-open stays until the application that it started ends. Its failures come quickly.
constexpr std::chrono::seconds time_to_fail{2};

/// xdg-open knows no "--", so the argument itself must be unable to pass for an option.
bool is_plain_target(std::string_view target)
{
    const auto is_control = [](unsigned char byte) { return byte < ' '; };
    return !target.empty() && (target.front() == '/' || text::is_ascii_letter(target.front())) &&
           std::ranges::none_of(target, is_control);
}

bool is_link_to_a_mail(std::string_view target)
{
    return target.starts_with("mid:") || target.starts_with("message:");
}

bool has_handler(const std::string& link)
{
    return glib::Object<GAppInfo>{g_app_info_get_default_for_uri_scheme(g_uri_peek_scheme(link.c_str()))} != nullptr;
}

} // namespace

bool XdgOpener::open(const std::string& target, std::stop_token stop)
{
    if (!is_plain_target(target))
        return false;
    // xdg-open would give it to the browser, and call that a success.
    if (is_link_to_a_mail(target) && !has_handler(target))
        return false;
    if (base::environment("KELDORA_NO_BROWSER") && !is_link_to_a_mail(target) && !files::is_folder(target)) {
        std::fputs(fmt::format("would open {}\n", target).c_str(), stderr);
        return true;
    }
    const auto status = process::launch({"xdg-open", target}, time_to_fail, stop);
    return status && status->value_or(0) == 0;
}

} // namespace keldora::desktop
