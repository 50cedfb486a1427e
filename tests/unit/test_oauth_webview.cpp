// The in-app sign-in window, built directly on a display (skipped without
// one): a loopback HTTP server whose pages redirect to the prefix, by the
// server (302) and by script; the redirect's target is never fetched and the
// window goes; other navigations proceed.
#include <gtest/gtest.h>
#include <libsoup/soup.h>

#include <cstdlib>
#include <future>
#include <set>

#include "oauth/commands.h"

namespace {

// Opens real sign-in windows against a small local web server and checks which navigations end
// them. Site answers the pages and notes each requested path in `hits`; open() starts a window and
// spins the GTK main loop until its answer is there. Server, web view and test share that loop on
// one thread, so nothing moves unless spin_until() runs it, and `hits` needs no lock. A prefix
// that matches must close the window before the target reaches the server, while one that differs
// in case must let the request through.
struct Site {
  SoupServer* server = soup_server_new(nullptr, nullptr);
  std::string base;            // "http://127.0.0.1:PORT"
  std::set<std::string> hits;  // paths requested

  Site() {
    // Without a path the handler serves all of them. It gets `this` as a plain pointer, so a Site
    // must stay where it was built while its server runs.
    soup_server_add_handler(server, nullptr, handle, this, nullptr);
    GError* error = nullptr;
    soup_server_listen_local(server, 0, SOUP_SERVER_LISTEN_IPV4_ONLY, &error);
    EXPECT_EQ(error, nullptr);
    GSList* uris = soup_server_get_uris(server);
    char* text = g_uri_to_string(static_cast<GUri*>(uris->data));
    base = text;
    // The address ends in a slash; without this, base + "/done" would hold two and no longer match
    // the path the pages use.
    if (!base.empty() && base.back() == '/') base.pop_back();
    g_free(text);
    g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
  }
  ~Site() { g_object_unref(server); }

  static void handle(SoupServer*, SoupServerMessage* msg, const char* path, GHashTable*, gpointer data) {
    auto* site = static_cast<Site*>(data);
    site->hits.insert(path);
    const std::string p = path;
    // The target carries a query and a fragment, so the window has to compare the beginning of the
    // address and not the whole.
    if (p == "/redirect") {
      soup_server_message_set_redirect(msg, SOUP_STATUS_FOUND, (site->base + "/done?code=302&state=s#frag").c_str());
      return;
    }
    std::string body = "<html><head><title>page</title></head><body>" + p;
    // The path is relative to the server and the jump comes 50 ms after the script runs, so this
    // navigation starts from a page already shown.
    if (p == "/script") body += "<script>setTimeout(function(){location.href='/done?code=js'},50)</script>";
    body += "</body></html>";
    soup_server_message_set_status(msg, SOUP_STATUS_OK, nullptr);
    // `body` is a local, so the server has to take a copy to send after this function returns.
    soup_server_message_set_response(msg, "text/html", SOUP_MEMORY_COPY, body.data(), body.size());
  }
};

class OAuthWebview : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
    // The last argument 0 keeps a value already set outside. It has to be in place before the
    // first web view starts its processes.
    setenv("WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS", "1", 0);
    if (!gtk_init_check(nullptr, nullptr)) GTEST_SKIP() << "the display cannot be opened";
  }

  // Spins the main loop until `done` or about 30 s.
  template <class F>
  bool spin_until(F done) {
    // 3000 rounds with a sleep of 10 ms make up the 30 s. Pending events are drained first, and
    // `done` is asked again before the sleep to save a pause.
    for (int i = 0; i < 3000 && !done(); ++i) {
      while (g_main_context_pending(nullptr)) g_main_context_iteration(nullptr, FALSE);
      if (done()) break;
      g_usleep(10000);
    }
    return done();
  }

  platform::Outcome open(const std::string& url, const std::string& prefix, const std::string& label) {
    std::optional<platform::Outcome> answer;
    // The callback refers to the local `answer`, so the loop has to run until it was called.
    oauth::open_oauth_webview(app, url, prefix, label, "Sign in", [&](platform::Outcome o) { answer = std::move(o); });
    EXPECT_TRUE(spin_until([&] { return answer.has_value(); }));
    return answer.value_or(platform::Outcome::failure("no answer"));
  }

  platform::App app;
};

TEST_F(OAuthWebview, RedirectToThePrefixEndsTheWindow) {
  Site site;
  // Both rounds use the same label, so the second can open its window only because the first has
  // left the app's list.
  for (const char* start : {"/redirect", "/script"}) {
    SCOPED_TRACE(start);
    site.hits.clear();
    auto answer = open(site.base + start, site.base + "/done", "apple-auth");
    ASSERT_TRUE(answer.ok) << answer.error;
    EXPECT_TRUE(answer.value.is_null());
    auto* entry = platform::find_window(app, "apple-auth");
    ASSERT_NE(entry, nullptr);
    GtkWindow* window = entry->window;
    EXPECT_EQ(std::string(gtk_window_get_title(window)), "Sign in");
    int w = 0, h = 0;
    gtk_window_get_default_size(window, &w, &h);
    EXPECT_EQ(w, 500);
    EXPECT_EQ(h, 700);

    // The extra reference keeps the object readable after the window was destroyed; `entry` must
    // not be used by then.
    g_object_ref(window);
    // "delete-event" is sent when a close is requested, not when a window is destroyed, so the
    // flag shows which way the window went.
    bool close_requested = false;
    g_signal_connect(window, "delete-event", G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer flag) -> gboolean {
                       *static_cast<bool*>(flag) = true;
                       return FALSE;
                     }),
                     &close_requested);
    EXPECT_TRUE(spin_until([&] { return platform::find_window(app, "apple-auth") == nullptr; }));
    EXPECT_TRUE(gtk_widget_in_destruction(GTK_WIDGET(window)) || !gtk_widget_get_visible(GTK_WIDGET(window)));
    g_object_unref(window);
    EXPECT_FALSE(close_requested);
    EXPECT_TRUE(site.hits.count(start));
    EXPECT_FALSE(site.hits.count("/done")) << "the redirect's target was fetched";
  }
}

TEST_F(OAuthWebview, OtherNavigationsProceed) {
  Site site;
  // "/DONE" differs from the real target "/done" in case alone.
  auto answer = open(site.base + "/script", site.base + "/DONE", "other-auth");
  ASSERT_TRUE(answer.ok) << answer.error;
  EXPECT_TRUE(spin_until([&] { return site.hits.count("/done") > 0; }));
  auto* entry = platform::find_window(app, "other-auth");
  ASSERT_NE(entry, nullptr) << "a navigation that differs in case was intercepted";

  // This time the prefix would match, but the label is taken; the refusal must leave the first
  // window and its entry in place.
  auto duplicate = open(site.base + "/script", site.base + "/done", "other-auth");
  EXPECT_FALSE(duplicate.ok);
  EXPECT_EQ(duplicate.error, "a window with the label `other-auth` already exists");
  EXPECT_EQ(platform::find_window(app, "other-auth"), entry);

  // Destroying the widget directly, without the app's help, must also remove its entry; otherwise
  // the label would stay taken and the entry would point to a dead window.
  gtk_widget_destroy(GTK_WIDGET(entry->window));
  EXPECT_EQ(platform::find_window(app, "other-auth"), nullptr);
}

TEST_F(OAuthWebview, MalformedAddressOpensNoWindow) {
  auto answer = open("appleid.apple.com/auth", "https://quenlo.live", "apple-auth");
  EXPECT_FALSE(answer.ok);
  GError* error = nullptr;
  // The address has no scheme. Parsing it here gives GLib's own message, so the test does not
  // depend on its wording or language.
  g_uri_parse("appleid.apple.com/auth", G_URI_FLAGS_PARSE_RELAXED, &error);
  ASSERT_NE(error, nullptr);
  EXPECT_EQ(answer.error, error->message);
  g_error_free(error);
  EXPECT_TRUE(app.windows.empty());
}

}  // namespace
