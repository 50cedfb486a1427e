// The compiled-in configuration: identity, the main window and the policy.
#include <cstdlib>
#include <string>
#include <vector>

#include "build_settings.h"
#include "context/app_context.h"
#if __has_include("context/icon.h")
#include "context/icon.h"
// Records whether the icon header was found, so that the blank array below and the choice in
// build_app_context agree.
#define QUENLO_HAVE_ICON 1
#endif

namespace context {
namespace {

std::string https(std::string_view host) { return "https://" + std::string(host); }

// "http://127.0.0.1:8000/api/" -> "127.0.0.1:8000"
std::string host_of(std::string_view url) {
  // For the example above, "://" is at 4, so start is 7; the next "/" is at 21, which leaves 14
  // characters, port included. Without a scheme the host starts at 0, and without a later "/" it
  // runs to the end.
  auto start = url.find("://");
  start = start == std::string_view::npos ? 0 : start + 3;
  auto end = url.find('/', start);
  return std::string(url.substr(start, end == std::string_view::npos ? url.npos : end - start));
}

struct Directive {
  const char* name;
  std::vector<std::string> sources;
};

// Writes "name source source; name source" with no trailing semicolon. Sources are not escaped, so
// none may contain a blank or a semicolon, which would split it when assets::assemble_csp parses
// the text.
std::string join(const std::vector<Directive>& directives) {
  std::string out;
  for (const auto& d : directives) {
    if (!out.empty()) out += "; ";
    out += d.name;
    for (const auto& s : d.sources) out += " " + s;
  }
  return out;
}

// Reads up to three dotted numbers and stops at the first other character: "1.4.2-rc.1" gives 1,
// 4, 2, and "2.5" gives 2, 5, 0.
SemVer parse_semver(std::string_view text) {
  SemVer v;
  uint32_t* parts[] = {&v.major, &v.minor, &v.patch};
  size_t i = 0;
  for (char c : text) {
    if (c == '.') {
      // Leaving at the third dot keeps `i` within the three parts.
      if (++i == 3) break;
    } else if (c >= '0' && c <= '9') {
      *parts[i] = *parts[i] * 10 + static_cast<uint32_t>(c - '0');
    } else {
      break;
    }
  }
  return v;
}

#ifndef QUENLO_HAVE_ICON
// Fully transparent 32 by 32 pixels of four bytes each. It has static storage because Icon only
// borrows the pointer.
const uint8_t kBlankIcon[32 * 32 * 4] = {};
#endif

}  // namespace

// Built from the build settings alone, without script hashes; assets::assemble_csp appends those
// for each page to the policy it is given.
std::string content_security_policy() {
  const std::string app = std::string(settings::appScheme) + ":";
  const std::string app_http = "http://" + std::string(settings::appScheme) + ".localhost";
  const std::string asset = std::string(settings::assetScheme) + ":";
  const std::string asset_http = "http://" + std::string(settings::assetScheme) + ".localhost";
  const std::string ipc = std::string(settings::ipcScheme) + ":";
  const std::string ipc_http = "http://" + std::string(settings::ipcScheme) + ".localhost";
  const std::string apple_any = https(settings::appleSubdomains);
  const std::string analytics = https(settings::analyticsProxyHost);
  const std::string google = https(settings::googleSignInHost);
  const std::string apple = https(settings::appleSignInHost);
  const std::string apple_content = https(settings::appleContentHost);
  // Only host and port are kept, since connect-src below needs them under both https and wss.
  const std::string api_host = host_of(settings::apiBase);

  std::vector<std::string> script = {"'self'", "'unsafe-inline'", app, app_http, analytics, google,
                                     apple_content, apple_any};
  std::vector<std::string> frame = {google, apple, apple_any};
  // The sign-up check's script and frame come from its own host, only when the
  // build carries a site key for it.
  if (!settings::turnstileSiteKey.empty()) {
    script.push_back(https(settings::turnstileHost));
    frame.push_back(https(settings::turnstileHost));
  }

  // A fetch directive that is listed replaces default-src rather than adding to it, so each list
  // repeats the common sources it needs. form-action and base-uri never fall back to default-src
  // and have to be stated.
  return join({
      {"default-src", {"'self'", app, asset, app_http, asset_http, apple_any}},
      {"script-src", script},
      {"style-src", {"'self'", "'unsafe-inline'", app, app_http, google, apple_content, apple_any}},
      {"img-src", {"'self'", "data:", "blob:", "https:", asset, asset_http}},
      {"font-src", {"'self'", "data:", apple_content, apple_any}},
      {"connect-src",
       {"'self'", ipc, ipc_http, "https://" + api_host, "wss://" + api_host, analytics, google, apple, apple_any,
        "wss://" + std::string(settings::applePushSubdomains), "http://127.0.0.1:*", "ws://127.0.0.1:*"}},
      {"frame-src", frame},
      {"form-action", {"'self'", apple}},
      {"object-src", {"'none'"}},
      {"base-uri", {"'self'"}},
      {"child-src", {"'self'", "blob:", apple_any}},
      {"worker-src", {"'self'", "blob:"}},
      {"media-src", {"'self'", "data:", "blob:"}},
  });
}

WindowDef main_window_def() {
  WindowDef w;
  // The start-up benchmark finds the window by this label, so a change here must be made there
  // too.
  w.label = "main";
  w.url = "index.html";
  w.title = std::string(settings::productName);
  w.width = 1200;
  w.height = 800;
  w.min_width = 800;
  w.min_height = 600;
  w.center = true;
  w.resizable = true;
  return w;
}

// Only the pointer inside `table` is copied, so the static data must outlive the returned context.
AppContext build_app_context(assets::AssetTable table) {
  AppContext ctx;
  ctx.config.product_name = std::string(settings::productName);
  ctx.config.version = std::string(settings::version);
  ctx.config.identifier = std::string(settings::identifier);
  ctx.config.windows = {main_window_def()};
  ctx.config.csp = content_security_policy();
  ctx.config.dev_url = "http://127.0.0.1:" + std::to_string(settings::devServerPort);
  ctx.package.name = ctx.config.product_name;
  ctx.package.version = parse_semver(settings::version);
#ifdef QUENLO_HAVE_ICON
  // The size is fixed here, so the header's pixels must be 32 by 32 RGBA.
  ctx.default_icon = {default_icon_rgba(), 32, 32};
#else
  ctx.default_icon = {kBlankIcon, 32, 32};
#endif
  ctx.assets = table;
  ctx.permissions = build_permission_table();
  return ctx;
}

}  // namespace context
