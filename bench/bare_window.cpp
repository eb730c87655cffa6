// The least that a WebKitGTK program can be: one window of Keldora's size with a trivial page.
// It takes `--hidden` and `--sandbox`, and tells of its stages as Keldora's timing log does.

#include <webkit2/webkit2.h>

#include <algorithm>
#include <cstdio>
#include <string_view>

namespace {

constexpr const char* page = R"(<p>Hello</p><script>
    const tell = (stage) => webkit.messageHandlers.stage.postMessage(stage);
    tell('content ready');
    requestAnimationFrame(() => setTimeout(() => tell('first paint')));
</script>)";

void on_stage(WebKitUserContentManager*, WebKitJavascriptResult* stage, void*)
{
    char* const text = jsc_value_to_string(webkit_javascript_result_get_js_value(stage));
    std::fprintf(stderr, "%s\n", text);
    g_free(text);
}

} // namespace

int main(int argc, char** argv)
{
    const auto has = [&](std::string_view flag) { return std::find(argv, argv + argc, flag) != argv + argc; };
    gtk_init(nullptr, nullptr);
    webkit_web_context_set_sandbox_enabled(webkit_web_context_get_default(), has("--sandbox"));

    GtkWidget* const view = webkit_web_view_new();
    WebKitUserContentManager* const content = webkit_web_view_get_user_content_manager(WEBKIT_WEB_VIEW(view));
    g_signal_connect(content, "script-message-received::stage", G_CALLBACK(on_stage), nullptr);
    webkit_user_content_manager_register_script_message_handler(content, "stage");
    webkit_web_view_load_html(WEBKIT_WEB_VIEW(view), page, nullptr);

    GtkWidget* const window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(window), 1384, 844);
    gtk_container_add(GTK_CONTAINER(window), view);
    if (!has("--hidden"))
        gtk_widget_show_all(window);
    gtk_main();
}
