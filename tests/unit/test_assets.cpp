// The asset table as the shell uses it, over the fixture export
// (tests/fixtures/embed-small): request resolution, content types, the policy
// header, and that the table holds exactly the export's files.
#include <brotli/decode.h>
#include <glib.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "context/asset_table.h"

namespace assets {
// The definition is in another translation unit, so the name and namespace here have to match it
// or the link fails.
const StaticData& fixture_static_data();
}

namespace {

namespace fs = std::filesystem;
using assets::AssetTable;

// Built from a compile-time macro instead of the working directory. fixture_files() strips this
// prefix from a path to get its key.
const fs::path kFixture = fs::path(QUENLO_SOURCE_DIR) / "tests/fixtures/embed-small";

AssetTable fixture() { return assets::make_asset_table(assets::fixture_static_data()); }

// Binary mode keeps the bytes exact for hashing and comparing. A path that cannot be opened yields
// an empty string, just like an empty file, and raises no error.
std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Computed here independently of the tool: "'sha256-" + base64(digest) + "'".
std::string hash_of(std::string_view text) {
  GChecksum* checksum = g_checksum_new(G_CHECKSUM_SHA256);
  g_checksum_update(checksum, reinterpret_cast<const guchar*>(text.data()), static_cast<gssize>(text.size()));
  guint8 digest[32];
  gsize length = sizeof digest;
  // length goes in as the capacity of the buffer and comes back as the number of bytes written, 32
  // for SHA-256.
  g_checksum_get_digest(checksum, digest, &length);
  g_checksum_free(checksum);
  // GLib allocates this string and the caller owns it, so it is copied into out before g_free().
  gchar* base64 = g_base64_encode(digest, length);
  std::string out = std::string("'sha256-") + base64 + "'";
  g_free(base64);
  return out;
}

// Walks the export on disk to get the expected keys and bytes without going through the table.
// Directories are skipped, hidden ones are still entered. The file icons/a.svg below kFixture
// becomes the key "/icons/a.svg"; generic_string() keeps the separators as forward slashes.
std::map<std::string, std::string> fixture_files() {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(kFixture))
    if (entry.is_regular_file())
      files["/" + entry.path().lexically_relative(kFixture).generic_string()] = read_file(entry.path());
  return files;
}

struct Directive {
  std::string name;
  std::vector<std::string> sources;
  // Compares the name and the sources in order, so a reordered source list counts as a difference.
  bool operator==(const Directive&) const = default;
};

// Splits on "; " exactly, the form in which kPolicy is written and assemble_csp() joins its
// output. Runs of spaces between sources collapse. An empty policy gives one directive with an
// empty name, and a trailing "; " adds such a directive at the end.
std::vector<Directive> parse_policy(std::string_view policy) {
  std::vector<Directive> out;
  std::string text(policy);
  size_t start = 0;
  while (start <= text.size()) {
    // find() returns npos for the last directive and min() clamps it to the end of the text. For
    // "a b; c" the pieces are [0,3) and [5,6); start then becomes 8, past the size of 6, and the
    // loop ends.
    size_t end = std::min(text.find("; ", start), text.size());
    std::istringstream words(text.substr(start, end - start));
    Directive d;
    words >> d.name;
    for (std::string w; words >> w;) d.sources.push_back(w);
    out.push_back(d);
    start = end + 2;
  }
  return out;
}

// Returns ds.end() when the name is absent. The iterator points into ds, so the vector has to
// outlive its use.
const std::vector<Directive>::const_iterator find_directive(const std::vector<Directive>& ds,
                                                            std::string_view name) {
  return std::find_if(ds.begin(), ds.end(), [&](const Directive& d) { return d.name == name; });
}

// Copies the views into strings so that the result compares directly with a vector of expected
// strings.
std::vector<std::string> strings(const std::vector<std::string_view>& views) {
  return {views.begin(), views.end()};
}

// The shape of the configured policy: thirteen directives.
constexpr std::string_view kPolicy =
    "default-src 'self' quenlo: quenlo-asset: http://quenlo.localhost http://quenlo-asset.localhost "
    "https://*.apple.com; "
    "script-src 'self' 'unsafe-inline' quenlo: http://quenlo.localhost https://e.quenlo.live "
    "https://accounts.google.com https://appleid.cdn-apple.com https://*.apple.com; "
    "style-src 'self' 'unsafe-inline' quenlo: http://quenlo.localhost https://accounts.google.com; "
    "img-src 'self' data: blob: https: quenlo-asset: http://quenlo-asset.localhost; "
    "font-src 'self' data: https://appleid.cdn-apple.com; "
    "connect-src 'self' quenlo-ipc: http://quenlo-ipc.localhost https://api.quenlo.live wss://api.quenlo.live "
    "http://127.0.0.1:* ws://127.0.0.1:*; "
    "frame-src https://accounts.google.com https://appleid.apple.com; "
    "form-action 'self' https://appleid.apple.com; "
    "object-src 'none'; "
    "base-uri 'self'; "
    "child-src 'self' blob: https://*.apple.com; "
    "worker-src 'self' blob:; "
    "media-src 'self' data: blob:";

// ---------------------------------------------------------------------------

TEST(AssetResolution, PathsResolveToTheirKeys) {
  struct Case {
    std::string path, key;
  };
  // The rows pin down the lookup rules: an exact key, the path with ".html" added, or
  // "/index.html" below it, after the query, the fragment and one trailing slash are dropped.
  // Matching is case-sensitive, and an encoded slash acts as a separator. Each expected key also
  // names a fixture file that is read below, so names such as "100%.txt" and the one holding
  // U+FFFD have to exist on disk.
  const std::vector<Case> cases = {
      {"/", "/index.html"},
      {"", "/index.html"},
      {"/index.html", "/index.html"},
      {"/track", "/track.html"},
      {"/track/", "/track.html"},
      {"/track.txt", "/track.txt"},
      {"/settings/activities", "/settings/activities.html"},
      {"/settings/activities/", "/settings/activities.html"},
      {"/settings/activities.txt", "/settings/activities.txt"},
      {"/docs", "/docs/index.html"},
      {"/docs/", "/docs/index.html"},
      {"/.well-known/assetlinks.json", "/.well-known/assetlinks.json"},
      {"/track?tab=today#top", "/track.html"},
      {"/track/?x=/y", "/track.html"},
      // Percent-encoding resolves like the decoded path.
      {"/%74rack", "/track.html"},
      {"/settings%2Factivities", "/settings/activities.html"},
      {"/caf%C3%A9.txt", "/caf\xC3\xA9.txt"},
      {"/caf%c3%a9.txt", "/caf\xC3\xA9.txt"},
      // Bytes that are no UTF-8 become U+FFFD.
      {"/caf%FF.txt", "/caf\xEF\xBF\xBD.txt"},
      {"/caf%E9.txt", "/caf\xEF\xBF\xBD.txt"},
      {"/track%00.txt", "/index.html"},  // NUL cuts nothing off
      // A "%" that starts no escape stays as written.
      {"/100%.txt", "/100%.txt"},
      {"/100%25.txt", "/100%.txt"},
      // Client-side routes and unknown paths fall back to the root page.
      {"/history", "/index.html"},
      {"/settings/unknown", "/index.html"},
      {"/Track", "/index.html"},
      {"//", "/index.html"},
      {"/track//", "/index.html"},
      {"/../index.html", "/index.html"},
      {"/%ZZ", "/index.html"},
  };
  const AssetTable table = fixture();
  for (const auto& c : cases) {
    auto key = assets::resolve_key(table, c.path);
    // Stops the test before the dereference below when no key was found.
    ASSERT_TRUE(key) << c.path;
    EXPECT_EQ(*key, c.key) << c.path;
    // The empty policy keeps the header out of this test; the check is that the full request picks
    // the same key as resolve_key() and delivers that file's bytes.
    auto resolution = assets::resolve_request(table, c.path, "");
    ASSERT_TRUE(resolution.response) << c.path << ": " << resolution.error;
    EXPECT_EQ(resolution.response->key, c.key) << c.path;
    // The leading slash has to go: joining an fs::path with an absolute right-hand side discards
    // the left side, so the read would leave the fixture.
    EXPECT_EQ(resolution.response->body, read_file(kFixture / c.key.substr(1))) << c.path;
  }
}

TEST(AssetResolution, MissingRootPageGivesTheNotFoundError) {
  // A value-initialised StaticData describes a table without entries, so even the fallback page is
  // absent and resolution has nothing left to return.
  const assets::StaticData empty{};
  const AssetTable table = assets::make_asset_table(empty);
  // The second value is the name as the error shows it: percent-decoded, without the leading or
  // trailing slash, and "index.html" for the root.
  for (auto [path, shown] : std::vector<std::pair<std::string, std::string>>{
           {"/track/", "track"}, {"/", "index.html"}, {"/a%20b", "a b"}}) {
    auto resolution = assets::resolve_request(table, path, std::string(kPolicy));
    EXPECT_FALSE(resolution.response) << path;
    EXPECT_EQ(resolution.error, "asset not found: " + shown);
    EXPECT_FALSE(assets::resolve_key(table, path));
  }
}

TEST(AssetResolution, ContentTypesFollowTheExtension) {
  struct Case {
    std::string key, type;
  };
  // The keys need not exist in the fixture, since content_type() gets just a name and some bytes.
  // Each row passes the same body "x", so the extension alone makes the difference. The last row
  // shows that extensions match in either case, unlike keys.
  const std::vector<Case> cases = {
      {"/index.html", "text/html"},          {"/track.txt", "text/plain"},
      {"/_next/static/chunks/main.js", "text/javascript"},
      {"/_next/static/chunks/app.css", "text/css"},
      {"/icons/a.svg", "image/svg+xml"},     {"/empty.json", "application/json"},
      {"/x/logo.png", "image/png"},          {"/favicon.ico", "image/x-icon"},
      {"/media/font.woff2", "font/woff2"},   {"/sounds/bell.mp3", "audio/mpeg"},
      {"/manifest.webmanifest", "application/manifest+json"},
      {"/UPPER.HTML", "text/html"},
  };
  for (const auto& c : cases) EXPECT_EQ(assets::content_type(c.key, "x"), c.type) << c.key;

  // Without an extension the content decides.
  EXPECT_EQ(assets::content_type("/.well-known/apple-app-site-association", "\x89PNG\r\n\x1a\n\0\0\0\rIHDR"),
            "image/png");
  std::string plain = assets::content_type("/LICENSE", "plain words\n");
  EXPECT_EQ(plain, "text/plain");
  // The name after a leading dot must not lead to an HTML type; which other type comes out is left
  // open.
  EXPECT_NE(assets::content_type("/.hidden", "x"), "text/html");
}

// ---------------------------------------------------------------------------

TEST(ContentSecurityPolicy, ScriptSourcesGainTheHashesInOrder) {
  // Unsorted and with one duplicate on purpose: assemble_csp() has to append the hashes as given,
  // neither sorting them nor dropping repeats.
  const std::vector<std::string_view> hashes = {"'sha256-B'", "'sha256-A'", "'sha256-B'", "'sha256-P'"};
  const auto before = parse_policy(kPolicy);
  ASSERT_EQ(before.size(), 13u);
  const auto after = parse_policy(assets::assemble_csp(kPolicy, hashes));
  // Equal sizes make the index into after valid in the loop below.
  ASSERT_EQ(after.size(), 13u);
  for (size_t i = 0; i < before.size(); ++i) {
    Directive expected = before[i];
    // Only script-src is expected to change; the other twelve directives must come back source for
    // source.
    if (expected.name == "script-src") expected.sources.insert(expected.sources.end(), hashes.begin(), hashes.end());
    EXPECT_EQ(after[i], expected) << expected.name;
  }
}

TEST(ContentSecurityPolicy, SelfIsEnsuredInScriptSrc) {
  struct Case {
    std::string policy, expected;
  };
  // In the first row 'self' goes behind the existing sources and before the hash, and the 'self'
  // of default-src does not count for script-src. The third row shows that stray spaces, a ";"
  // without a space and empty directives are tidied away. In the last row a missing script-src is
  // added at the end.
  const std::vector<Case> cases = {
      {"default-src 'self'; script-src https://a.example", "default-src 'self'; script-src https://a.example 'self' 'h'"},
      {"script-src 'self' https://a.example", "script-src 'self' https://a.example 'h'"},
      {"  script-src   'unsafe-inline' ;object-src 'none';  ", "script-src 'unsafe-inline' 'self' 'h'; object-src 'none'"},
      {"default-src 'self'", "default-src 'self'; script-src 'self' 'h'"},
  };
  for (const auto& c : cases) EXPECT_EQ(assets::assemble_csp(c.policy, {"'h'"}), c.expected) << c.policy;
}

TEST(ContentSecurityPolicy, HtmlResponsesCarryGlobalThenPageHashes) {
  const AssetTable table = fixture();
  const auto files = fixture_files();

  // Every script file, sorted, identical files twice.
  std::vector<std::string> global;
  for (const auto& [key, bytes] : files)
    if (key.ends_with(".js")) global.push_back(hash_of(bytes));
  // The order is that of the hash text, not of the file paths by which the map is sorted.
  std::sort(global.begin(), global.end());
  ASSERT_EQ(global.size(), 3u);
  // main.js has a twin with the same bytes, and its hash stays in the list once for each file.
  EXPECT_EQ(std::count(global.begin(), global.end(), hash_of(files.at("/_next/static/chunks/main.js"))), 2);

  struct Page {
    std::string path;
    std::vector<std::string> inline_scripts;
  };
  // Each string is the exact script text whose hash the header must carry, in document order.
  // "</scriptx>" does not close a script, because the tag name goes on. A "</script>" after "<!--"
  // and a nested "<script>" does not close it either. The page under /settings/activities expects
  // line feeds only, since HTML parsing normalises CR LF and lone CR before a browser hashes the
  // text.
  const std::vector<Page> pages = {
      {"/", {"self.first = 1;", "after an empty comment", "const a = \"<\\/script>\"; if (a < 1) {}", "\n",
             "x</scriptx> still inside", "<!-- document.write(\"<script>inner</script>\") -->", "<!-- a "}},
      {"/settings/activities", {"\nself.crlf = 1;\n\nself.cr = 2;\n"}},
      {"/docs/", {"self.docs = true;"}},
      {"/track", {}},  // no inline script: the global hashes only
  };
  for (const auto& page : pages) {
    auto resolution = assets::resolve_request(table, page.path, kPolicy);
    ASSERT_TRUE(resolution.response) << page.path;
    ASSERT_TRUE(resolution.response->csp) << page.path;
    const auto directives = parse_policy(*resolution.response->csp);
    EXPECT_EQ(directives.size(), 13u);
    auto script = find_directive(directives, "script-src");
    ASSERT_NE(script, directives.end());

    // parse_policy() returns a temporary that lives to the end of this statement, long enough for
    // sources to be copied out. Keeping the iterator instead would leave it dangling.
    std::vector<std::string> expected = find_directive(parse_policy(kPolicy), "script-src")->sources;
    expected.insert(expected.end(), global.begin(), global.end());
    // Appended after the global hashes, so the expected order is configured sources, global
    // hashes, page hashes. kPolicy already lists 'self' in script-src, so no extra source comes in
    // between.
    for (const auto& body : page.inline_scripts) expected.push_back(hash_of(body));
    EXPECT_EQ(script->sources, expected) << page.path;

    // Takes the hash part off the tail of expected. For "/" that is the last 3 + 7 = 10 entries,
    // for "/track" the last 3.
    std::vector<std::string> hashes(expected.end() - global.size() - page.inline_scripts.size(), expected.end());
    EXPECT_EQ(strings(assets::script_hashes(table, resolution.response->key)), hashes);
  }
}

TEST(ContentSecurityPolicy, OnlyHtmlWithAPolicyGetsAHeader) {
  const AssetTable table = fixture();
  // These paths are exact keys, which is why the same string can go to resolve_request() as a path
  // and to script_hashes() as a key.
  for (std::string path : {"/_next/static/chunks/main.js", "/track.txt", "/icons/a.svg", "/empty.json",
                           "/.well-known/apple-app-site-association"}) {
    auto resolution = assets::resolve_request(table, path, kPolicy);
    ASSERT_TRUE(resolution.response) << path;
    EXPECT_FALSE(resolution.response->csp) << path;
    EXPECT_TRUE(assets::script_hashes(table, path).empty()) << path;
  }
  // An empty or blank policy means no header at all, although assemble_csp() adds a script-src to
  // a policy that lacks one.
  for (std::string_view policy : {"", "  "}) {
    auto resolution = assets::resolve_request(table, "/", policy);
    ASSERT_TRUE(resolution.response);
    EXPECT_EQ(resolution.response->content_type, "text/html");
    EXPECT_FALSE(resolution.response->csp);
  }
}

// ---------------------------------------------------------------------------

TEST(AssetTableContents, HoldsEveryFileOfTheExportOnce) {
  const AssetTable table = fixture();
  const auto files = fixture_files();
  // Guards the comparison: if the walk missed hidden directories, expected would lack their keys.
  ASSERT_TRUE(files.count("/.well-known/assetlinks.json"));  // the hidden directory is there

  std::set<std::string> keys;
  assets::for_each(table, [&](std::string_view key, std::string_view) { keys.emplace(key); });
  std::set<std::string> expected;
  for (const auto& [key, bytes] : files) expected.insert(key);
  EXPECT_EQ(keys, expected);

  // The set comparison covers names; this loop follows each name through find(), back through
  // key_of(), and then to the unpacked bytes.
  for (const auto& [key, bytes] : files) {
    const assets::Entry* entry = assets::find(table, key);
    ASSERT_NE(entry, nullptr) << key;
    EXPECT_EQ(assets::key_of(table, *entry), key);
    EXPECT_EQ(assets::get(table, key), bytes) << key;
  }
}

TEST(AssetTableContents, IdenticalFilesShareOneStream) {
  const AssetTable table = fixture();
  const auto files = fixture_files();
  // Two maps check sharing in both directions: one content must not sit at two offsets, and one
  // offset must not stand for two contents.
  std::map<std::string, std::set<uint32_t>> offsets_by_content;
  std::map<uint32_t, std::set<std::string>> contents_by_offset;
  for (const auto& [key, bytes] : files) {
    const assets::Entry* entry = assets::find(table, key);
    ASSERT_NE(entry, nullptr) << key;
    offsets_by_content[bytes].insert(entry->stream_offset);
    contents_by_offset[entry->stream_offset].insert(bytes);
  }
  for (const auto& [content, offsets] : offsets_by_content) EXPECT_EQ(offsets.size(), 1u) << content;
  for (const auto& [offset, contents] : contents_by_offset) EXPECT_EQ(contents.size(), 1u) << offset;
  EXPECT_EQ(assets::find(table, "/icons/a.svg")->stream_offset, assets::find(table, "/icons/b.svg")->stream_offset);
  // The fixture has two pairs of identical files, so there are two streams fewer than files: 18 -
  // 2 = 16. Adding another duplicate to the fixture changes this number.
  EXPECT_EQ(contents_by_offset.size(), files.size() - 2);

  // The blob is the distinct streams back to back, nothing more.
  uint64_t total = 0;
  for (const auto& [offset, contents] : contents_by_offset) {
    // Any file with this content will do, because files with equal content share a stream. The
    // search cannot fail, as the content came from files itself.
    const auto key = std::find_if(files.begin(), files.end(), [&](const auto& f) { return f.second == *contents.begin(); });
    total += assets::find(table, key->first)->stream_length;
  }
  EXPECT_EQ(total, table.data->blob_length);
}

TEST(AssetTableContents, StreamsAreBareBrotliWithA22BitWindow) {
  const AssetTable table = fixture();
  assets::for_each(table, [&](std::string_view key, std::string_view stream) {
    // Inside the lambda ASSERT leaves just this call, so the remaining keys are still checked.
    ASSERT_FALSE(stream.empty()) << key;
    const auto* entry = assets::find(table, key);
    if (entry->plain_length == 0) return;  // the empty stream names no window
    // WBITS, the first bits of the stream: 1, then 3 bits of (window - 17).
    const unsigned char first = static_cast<unsigned char>(stream[0]);
    EXPECT_EQ(first & 1, 1) << key;
    // For a 22-bit window the three bits hold 22 - 17 = 5, which makes the low four bits of the
    // byte 1011.
    EXPECT_EQ(((first >> 1) & 7) + 17, 22) << key;
  });
}

// find() matches whole keys byte for byte. It adds no slash or ".html" and folds no case; that
// "/track" leads to a page is the work of resolve_key().
TEST(AssetTableContents, LookupFindsEveryKeyAndNoOther) {
  const AssetTable table = fixture();
  for (std::string_view absent :
       {"", "/", "index.html", "/index.htm", "/INDEX.HTML", "/index.html/", "/track", "/.well-known",
        "/_next/static/chunks/missing.js"}) {
    EXPECT_EQ(assets::find(table, absent), nullptr) << absent;
    EXPECT_FALSE(assets::get(table, absent)) << absent;
  }
  // The explicit length of 12 keeps the NUL behind the 11 characters of the key. Without it the
  // view would end at the NUL and match the real entry.
  EXPECT_EQ(assets::find(table, std::string_view("/index.html\0", 12)), nullptr);
}

}  // namespace
