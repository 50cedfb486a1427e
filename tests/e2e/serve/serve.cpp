// Serves the embedded web export over HTTP on loopback exactly as the shell
// serves it over its own scheme: the same table, the same request resolution
// and the same Content-Security-Policy. Browser tests run against it.
//   quenlo-serve [--port N]   prints {"port": N} once listening
#include <libsoup/soup.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "context/app_context.h"
#include "context/asset_table.h"

namespace {

// Lives in main and is passed to the handler by pointer, so it must outlast the server.
struct Server {
  assets::AssetTable table;
  std::string policy;
};

void handle(SoupServer*, SoupServerMessage* msg, const char*, GHashTable*, gpointer data) {
  auto& server = *static_cast<Server*>(data);
  const char* method = soup_server_message_get_method(msg);
  // HEAD follows the same route as GET, so both get the same status and headers.
  if (std::strcmp(method, "GET") != 0 && std::strcmp(method, "HEAD") != 0) {
    soup_server_message_set_status(msg, SOUP_STATUS_METHOD_NOT_ALLOWED, nullptr);
    return;
  }
  GUri* uri = soup_server_message_get_uri(msg);
  // The URI's path excludes the query, so "/page?x=1" is looked up as "/page".
  auto resolved = assets::resolve_request(server.table, g_uri_get_path(uri), server.policy);
  if (!resolved.response) {
    soup_server_message_set_status(msg, SOUP_STATUS_NOT_FOUND, nullptr);
    // The error text belongs to a local that dies on return, before libsoup has written the
    // response, so it must be copied. The body below is copied for the same reason.
    soup_server_message_set_response(msg, "text/plain", SOUP_MEMORY_COPY, resolved.error.data(), resolved.error.size());
    return;
  }
  const auto& r = *resolved.response;
  SoupMessageHeaders* headers = soup_server_message_get_response_headers(msg);
  // Keeps the browser from storing responses, so a later test run cannot be served an old export.
  soup_message_headers_replace(headers, "Cache-Control", "no-store");
  if (r.csp) soup_message_headers_replace(headers, "Content-Security-Policy", r.csp->c_str());
  soup_server_message_set_status(msg, SOUP_STATUS_OK, nullptr);
  soup_server_message_set_response(msg, r.content_type.c_str(), SOUP_MEMORY_COPY, r.body.data(), r.body.size());
}

}  // namespace

int main(int argc, char** argv) {
  int port = 0;
  for (int i = 1; i < argc; ++i) {
    // The second test leaves a trailing --port without a value ignored. Other arguments are
    // skipped too.
    if (std::strcmp(argv[i], "--port") == 0 && i + 1 < argc) port = std::atoi(argv[++i]);
  }
  Server state{assets::make_asset_table(assets::embedded_static_data()), context::content_security_policy()};
  SoupServer* server = soup_server_new(nullptr, nullptr);
  soup_server_add_handler(server, nullptr, handle, &state, nullptr);
  GError* error = nullptr;
  if (!soup_server_listen_local(server, static_cast<guint>(port), SOUP_SERVER_LISTEN_IPV4_ONLY, &error)) {
    std::fprintf(stderr, "quenlo-serve: %s\n", error->message);
    return 1;
  }
  // With port 0 the system picks a free port, so the real number is read back from the listening
  // address.
  GSList* uris = soup_server_get_uris(server);
  int bound = uris ? g_uri_get_port(static_cast<GUri*>(uris->data)) : port;
  g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
  std::printf("{\"port\": %d}\n", bound);
  // A launcher reading through a pipe needs this line at once to learn the port.
  std::fflush(stdout);
  g_main_loop_run(g_main_loop_new(nullptr, FALSE));
}
