/*
 * Sets up the WebKit context that the app's views share and answers page requests on the app
 * scheme from embedded assets. setup_web_context hands its App to serve_app_scheme as callback
 * data, so that App has to outlive the context. A request is split into host and path, resolved to
 * a body, and finished with either a response or an error. app_url and is_app_uri build and test
 * addresses on the same origin without touching the context.
 */
#include "platform/web_context.h"

#include <libsoup/soup.h>

#include "build_settings.h"

namespace platform {
namespace {

constexpr std::string_view kHost = "localhost";

void finish_error(WebKitURISchemeRequest* request, const std::string& message) {
  GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, message.c_str());
  webkit_uri_scheme_request_finish_error(request, error);
  g_error_free(error);
}

// Serves quenlo://localhost/… from the embedded table.
void serve_app_scheme(WebKitURISchemeRequest* request, gpointer data) {
  auto& app = *static_cast<App*>(data);
  try {
    const gchar* uri = webkit_uri_scheme_request_get_uri(request);
    // G_URI_FLAGS_ENCODED leaves percent escapes in the path as they came. A URI that does not
    // parse gives null and so an empty host, which fails the host test below.
    GUri* parsed = g_uri_parse(uri, G_URI_FLAGS_ENCODED, nullptr);
    std::string host = parsed && g_uri_get_host(parsed) ? g_uri_get_host(parsed) : "";
    std::string path = parsed ? g_uri_get_path(parsed) : "";
    if (parsed) g_uri_unref(parsed);
    if (host != kHost) {
      finish_error(request, "asset not found: " + path);
      return;
    }

    auto resolved = assets::resolve_request(app.ctx.assets, path, app.ctx.config.csp);
    if (!resolved.response) {
      finish_error(request, resolved.error);
      return;
    }
    // The body moves to the heap because WebKit may read the stream after this function has
    // returned. GBytes points into the string without copying it, and the lambda deletes the
    // string with the last reference.
    auto* body = new std::string(std::move(resolved.response->body));
    const auto size = static_cast<gint64>(body->size());
    GBytes* bytes = g_bytes_new_with_free_func(body->data(), body->size(),
                                               [](gpointer p) { delete static_cast<std::string*>(p); }, body);
    GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
    g_bytes_unref(bytes);

    WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, size);
    webkit_uri_scheme_response_set_content_type(response, resolved.response->content_type.c_str());
    webkit_uri_scheme_response_set_status(response, 200, nullptr);
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_append(headers, "Content-Type", resolved.response->content_type.c_str());
    if (resolved.response->csp) soup_message_headers_append(headers, "Content-Security-Policy", resolved.response->csp->c_str());
    webkit_uri_scheme_response_set_http_headers(response, headers);  // takes ownership
    webkit_uri_scheme_request_finish_with_response(request, response);
    g_object_unref(response);
    g_object_unref(stream);
  } catch (const std::exception& e) {
    finish_error(request, e.what());
  } catch (...) {
    finish_error(request, "asset request failed");
  }
}

}  // namespace

// A URL that already carries the app scheme comes back unchanged, whatever its host. Otherwise all
// leading slashes go, so "//a.html" and "a.html" give the same URL.
std::string app_url(std::string_view page) {
  if (page.starts_with(std::string(settings::appScheme) + "://")) return std::string(page);
  while (page.starts_with('/')) page.remove_prefix(1);
  return std::string(settings::appOrigin) + "/" + std::string(page);
}

bool is_app_uri(std::string_view uri) {
  const std::string origin = std::string(settings::appOrigin);
  return uri.starts_with(origin) && (uri.size() == origin.size() || uri[origin.size()] == '/' ||
                                     uri[origin.size()] == '?' || uri[origin.size()] == '#');
}

void setup_web_context(App& app) {
  const std::string base = data_dir(app);
  gchar* data = g_build_filename(base.c_str(), "webview", nullptr);
  gchar* cache = g_build_filename(g_get_user_cache_dir(), app.ctx.config.identifier.c_str(), "webview", nullptr);
  WebKitWebsiteDataManager* manager = webkit_website_data_manager_new(
      "base-data-directory", data, "base-cache-directory", cache, nullptr);
  g_free(data);
  g_free(cache);

  app.web_context = webkit_web_context_new_with_website_data_manager(manager);
  g_object_unref(manager);
  webkit_web_context_set_cache_model(app.web_context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);

  const std::string scheme(settings::appScheme);
  webkit_web_context_register_uri_scheme(app.web_context, scheme.c_str(), serve_app_scheme, &app, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(app.web_context);
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());

  ipc_register_schemes(app);
}

}  // namespace platform
