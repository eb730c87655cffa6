/*
 * Answers the web views' requests under the pages' own scheme from the files in memory. serve()
 * registers the scheme once on a context, and WebKit then calls answer() for each request, which
 * finds the file by its path, unpacks it and sends it with its type and the policy.
 */
#include "desktop/pages/page_scheme.hpp"

#include "base/glib.hpp"

#include <fmt/core.h>

#include <algorithm>

namespace keldora::page_scheme {
namespace {

// Lives as long as the scheme's registration. `files` is a span, so the assets it points to must
// last as long too.
struct Served {
    assets::Assets files;
    app::Timing timing;
};

void answer(WebKitURISchemeRequest* request, const Served& served)
{
    const assets::Assets files = served.files;
    const std::string_view path = webkit_uri_scheme_request_get_path(request);
    // Comes before the lookup, so a path that isn't found has its line too.
    served.timing(fmt::format("served {}", path));
    const auto asset = std::ranges::find(files, path, &assets::Asset::path);
    // An unknown path and a file that fails to unpack both end as "Not found".
    const auto content = asset == files.end() ? std::nullopt : assets::content_of(*asset);
    if (!content) {
        const Handle<GError, g_error_free> error{g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "Not found")};
        webkit_uri_scheme_request_finish_error(request, error.get());
        return;
    }

    // g_bytes_new copies the content, which is needed because WebKit may still read the stream
    // after this function has returned and `content` is gone.
    const glib::Bytes bytes{g_bytes_new(content->data(), content->size())};
    const glib::Object<GInputStream> stream{g_memory_input_stream_new_from_bytes(bytes.get())};
    const glib::Object<WebKitURISchemeResponse> response{
        webkit_uri_scheme_response_new(stream.get(), std::ssize(*content))};
    const char* const type = assets::media_type_of(*asset);
    webkit_uri_scheme_response_set_content_type(response.get(), type);

    SoupMessageHeaders* const headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_append(headers, "Content-Type", type);
    soup_message_headers_append(headers, "Content-Security-Policy", assets::policy_for(files).c_str());
    webkit_uri_scheme_response_set_http_headers(response.get(), headers); // Takes them over.

    webkit_uri_scheme_request_finish_with_response(request, response.get());
}

} // namespace

void serve(WebKitWebContext* context, assets::Assets files, const app::Timing& timing)
{
    // The part before the colon, "keldora-page". It is a string of its own because WebKit needs a
    // terminating null, which a piece of a string_view lacks.
    const std::string scheme{origin.substr(0, origin.find(':'))};
    webkit_web_context_register_uri_scheme(
        context, scheme.c_str(),
        [](WebKitURISchemeRequest* request, void* data) { answer(request, *static_cast<Served*>(data)); },
        new Served{files, timing}, [](void* data) { delete static_cast<Served*>(data); });

    // Only a secure page has the clipboard.
    webkit_security_manager_register_uri_scheme_as_secure(webkit_web_context_get_security_manager(context),
                                                          scheme.c_str());
}

} // namespace keldora::page_scheme
