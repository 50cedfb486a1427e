/*
 * Turns a request path into a response from the embedded table. resolve_request cuts and decodes
 * the path, tries a few keys in order through find, decompresses the entry's Brotli stream, picks
 * a content type and, for HTML under a policy, adds the page's script hashes to that policy. The
 * lookup is a perfect hash over static arrays, so it must use the same functions of
 * context/asset_hash.h that placed the keys. Nothing is cached or modified; the StaticData is
 * borrowed and must outlive the tables, entries and views taken from it.
 */
#include "context/asset_table.h"

#include <brotli/decode.h>
#include <gio/gio.h>
#include <glib.h>

#include <algorithm>
#include <array>
#include <memory>
#include <utility>

#include "context/asset_hash.h"

namespace assets {
namespace {

// Strings allocated by GLib must go back through g_free, not delete; unique_ptr skips the deleter
// for null.
struct GFree {
  void operator()(void* p) const { g_free(p); }
};
using GStr = std::unique_ptr<char, GFree>;

bool is_hex(char c) { return g_ascii_isxdigit(c); }

// Percent-decodes `path`. A "%" that starts no escape stays as it is; bytes
// that do not form UTF-8 (and NUL) become U+FFFD.
std::string percent_decode(std::string_view path) {
  // g_uri_unescape_bytes fails on a malformed escape, so a stray "%" is first escaped itself:
  // "50%" becomes "50%25" and decodes back to "50%", while "a%20b" passes unchanged and decodes to
  // "a b".
  std::string escaped;
  escaped.reserve(path.size());
  for (size_t i = 0; i < path.size(); ++i) {
    if (path[i] == '%' && !(i + 2 < path.size() && is_hex(path[i + 1]) && is_hex(path[i + 2])))
      escaped += "%25";
    else
      escaped += path[i];
  }
  GBytes* bytes = g_uri_unescape_bytes(escaped.c_str(), static_cast<gssize>(escaped.size()), nullptr, nullptr);
  if (!bytes) return std::string(path);  // unreachable: every "%" now starts a valid escape
  gsize size = 0;
  const char* data = static_cast<const char*>(g_bytes_get_data(bytes, &size));
  // g_bytes_get_data may return null for zero bytes, hence the empty literal.
  GStr valid(g_utf8_make_valid(data ? data : "", static_cast<gssize>(size)));
  g_bytes_unref(bytes);
  return valid.get();
}

struct TypeByExtension {
  std::string_view extension;
  std::string_view type;
};

// Searched in order by content_type, with the dot as part of the extension. resolve_request
// compares the result with exactly "text/html" to decide on a policy, so a parameter such as a
// charset added there would drop the policy from HTML pages.
constexpr std::array<TypeByExtension, 23> kTypes = {{
    {".html", "text/html"},
    {".txt", "text/plain"},  // the router payloads of the export
    {".js", "text/javascript"},
    {".mjs", "text/javascript"},
    {".css", "text/css"},
    {".svg", "image/svg+xml"},
    {".png", "image/png"},
    {".jpg", "image/jpeg"},
    {".jpeg", "image/jpeg"},
    {".gif", "image/gif"},
    {".webp", "image/webp"},
    {".avif", "image/avif"},
    {".ico", "image/x-icon"},
    {".woff2", "font/woff2"},
    {".woff", "font/woff"},
    {".ttf", "font/ttf"},
    {".otf", "font/otf"},
    {".mp3", "audio/mpeg"},
    {".wav", "audio/wav"},
    {".json", "application/json"},
    {".map", "application/json"},
    {".webmanifest", "application/manifest+json"},
    {".wasm", "application/wasm"},
}};

std::string_view trim(std::string_view text) {
  size_t b = 0, e = text.size();
  while (b < e && g_ascii_isspace(text[b])) ++b;
  while (e > b && g_ascii_isspace(text[e - 1])) --e;
  return text.substr(b, e - b);
}

// The words are views into `text`, which must outlive them. Runs of blanks count as one separator,
// and trailing blanks yield no empty word.
std::vector<std::string_view> split_blanks(std::string_view text) {
  std::vector<std::string_view> words;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && g_ascii_isspace(text[i])) ++i;
    size_t start = i;
    while (i < text.size() && !g_ascii_isspace(text[i])) ++i;
    if (i > start) words.push_back(text.substr(start, i - start));
  }
  return words;
}

// The sizes are compared first because the GLib call looks at no more than the given length. Only
// ASCII letters are folded, whatever the locale.
bool equal_nocase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && g_ascii_strncasecmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace

AssetTable make_asset_table(const StaticData& data) { return AssetTable{&data}; }

const Entry* find(const AssetTable& table, std::string_view key) {
  const StaticData* d = table.data;
  // The bucket and slot counts are divisors in the hash functions, so zero must be ruled out
  // before they are used.
  if (!d || d->entry_count == 0 || d->bucket_count == 0 || d->slot_count == 0) return nullptr;
  const uint64_t hash = key_hash(key);
  const uint32_t slot = slot_of(hash, d->displacements[bucket_of(hash, d->bucket_count)], d->slot_count);
  const uint32_t index = d->slots[slot];
  // An empty slot holds UINT32_MAX, which this range check also rejects.
  if (index >= d->entry_count) return nullptr;
  const Entry& entry = d->entries[index];
  // An absent key also hashes to some slot, often an occupied one, so only comparing the full text
  // proves a match.
  if (std::string_view(d->keys + entry.key_offset, entry.key_length) != key) return nullptr;
  return &entry;
}

std::string_view key_of(const AssetTable& table, const Entry& entry) {
  return {table.data->keys + entry.key_offset, entry.key_length};
}

// Succeeds only if the stream yields exactly plain_length bytes. A longer stream does not fit the
// buffer and the decoder reports no success; a shorter one leaves `size` below the record.
std::optional<std::string> decompress(const AssetTable& table, const Entry& entry) {
  std::string plain(entry.plain_length, '\0');
  size_t size = plain.size();
  // One byte more than expected would tell a stream that is longer than its record.
  if (entry.plain_length == 0) {
    // An empty file still has a stream to check. The decoder gets one spare byte of room, and any
    // output at all makes size nonzero and the call fail.
    uint8_t probe;
    size = 1;
    if (BrotliDecoderDecompress(entry.stream_length, table.data->blob + entry.stream_offset, &size, &probe) !=
            BROTLI_DECODER_RESULT_SUCCESS ||
        size != 0)
      return std::nullopt;
    return std::string();
  }
  if (BrotliDecoderDecompress(entry.stream_length, table.data->blob + entry.stream_offset, &size,
                              reinterpret_cast<uint8_t*>(plain.data())) != BROTLI_DECODER_RESULT_SUCCESS ||
      size != entry.plain_length)
    return std::nullopt;
  return plain;
}

// An absent key and a broken stream both give nullopt; resolve_request calls find and decompress
// separately to report them apart.
std::optional<std::string> get(const AssetTable& table, std::string_view key) {
  const Entry* entry = find(table, key);
  if (!entry) return std::nullopt;
  return decompress(table, *entry);
}

void for_each(const AssetTable& table,
              const std::function<void(std::string_view key, std::string_view stream)>& visit) {
  const StaticData* d = table.data;
  if (!d) return;
  // Visits in entry order with the compressed bytes; a stream shared by several keys is passed
  // once for each of them.
  for (uint32_t i = 0; i < d->entry_count; ++i) {
    const Entry& e = d->entries[i];
    visit(key_of(table, e),
          std::string_view(reinterpret_cast<const char*>(d->blob) + e.stream_offset, e.stream_length));
  }
}

std::vector<std::string_view> script_hashes(const AssetTable& table, std::string_view key) {
  const StaticData* d = table.data;
  std::vector<std::string_view> hashes;
  if (!d) return hashes;
  const Entry* entry = find(table, key);
  if (!entry || !key.ends_with(".html")) return hashes;
  hashes.reserve(d->global_hash_count + entry->page_hash_count);
  for (uint32_t i = 0; i < d->global_hash_count; ++i) hashes.emplace_back(d->global_hashes[i]);
  // A page's hashes are one contiguous run of the shared array: first 10 and count 3 select
  // elements 10, 11 and 12.
  for (uint32_t i = 0; i < entry->page_hash_count; ++i)
    hashes.emplace_back(d->page_hashes[entry->page_hash_first + i]);
  return hashes;
}

namespace {

// Steps 1-3 of the resolution: the path the candidates are formed from.
std::string request_path(std::string_view url_path) {
  // The query and fragment are cut before decoding, so an encoded "%3F" stays part of the path.
  // "/track/?a=1" becomes "/track/", then "/track", and finally "track"; "/" alone ends up empty
  // and becomes "index.html".
  url_path = url_path.substr(0, url_path.find_first_of("?#"));
  if (url_path.ends_with('/')) url_path.remove_suffix(1);
  std::string path = percent_decode(url_path);
  if (path.empty()) return "index.html";
  if (path.front() == '/') path.erase(0, 1);
  return path;
}

std::optional<std::string> first_candidate(const AssetTable& table, const std::string& path) {
  // The order is the precedence: the exact file, then the page, then the directory's index. The
  // last candidate makes unknown paths fall back to the start page, so nullopt comes back only
  // when the table has no "/index.html" either.
  for (std::string key : {"/" + path, "/" + path + ".html", "/" + path + "/index.html", std::string("/index.html")})
    if (find(table, key)) return key;
  return std::nullopt;
}

}  // namespace

std::optional<std::string> resolve_key(const AssetTable& table, std::string_view url_path) {
  return first_candidate(table, request_path(url_path));
}

std::string content_type(std::string_view key, std::string_view bytes) {
  size_t slash = key.rfind('/');
  std::string_view name = slash == std::string_view::npos ? key : key.substr(slash + 1);
  size_t dot = name.rfind('.');
  // A name whose only dot is its first character counts as having no extension. The search is
  // limited to the last path segment, so a dot in a directory name does not matter.
  if (dot != std::string_view::npos && dot > 0) {
    std::string_view extension = name.substr(dot);
    for (const auto& t : kTypes)
      if (equal_nocase(extension, t.extension)) return std::string(t.type);
  }
  // The extension says nothing: look at the content.
  gboolean uncertain = FALSE;
  // No file name is passed, so the guess rests on the bytes alone.
  GStr guessed(g_content_type_guess(nullptr, reinterpret_cast<const guchar*>(bytes.data()), bytes.size(),
                                    &uncertain));
  GStr mime(guessed ? g_content_type_get_mime_type(guessed.get()) : nullptr);
  if (!mime) return "application/octet-stream";
  return mime.get();
}

// For "default-src 'none'" and one hash H the result is "default-src 'none'; script-src 'self' H".
// Directives keep their order, and blank ones between semicolons vanish.
std::string assemble_csp(std::string_view policy, const std::vector<std::string_view>& hashes) {
  struct Directive {
    std::string_view name;
    std::vector<std::string_view> sources;
  };
  std::vector<Directive> directives;
  size_t start = 0;
  // The bound includes policy.size() so that an empty tail is handled too; start then becomes size
  // + 1 and ends the loop.
  while (start <= policy.size()) {
    size_t end = policy.find(';', start);
    if (end == std::string_view::npos) end = policy.size();
    std::vector<std::string_view> words = split_blanks(trim(policy.substr(start, end - start)));
    if (!words.empty())
      directives.push_back({words.front(), std::vector<std::string_view>(words.begin() + 1, words.end())});
    start = end + 1;
  }
  auto script = std::find_if(directives.begin(), directives.end(),
                             [](const Directive& d) { return equal_nocase(d.name, "script-src"); });
  if (script == directives.end()) {
    directives.push_back({"script-src", {}});
    // push_back may move the elements, so the iterator has to be taken afresh.
    script = directives.end() - 1;
  }
  if (std::find(script->sources.begin(), script->sources.end(), "'self'") == script->sources.end())
    script->sources.push_back("'self'");
  script->sources.insert(script->sources.end(), hashes.begin(), hashes.end());

  std::string out;
  for (const auto& d : directives) {
    if (!out.empty()) out += "; ";
    out += d.name;
    for (auto source : d.sources) {
      out += ' ';
      out += source;
    }
  }
  return out;
}

Resolution resolve_request(const AssetTable& table, std::string_view url_path, std::string_view policy) {
  Resolution resolution;
  const std::string path = request_path(url_path);
  std::optional<std::string> key = first_candidate(table, path);
  const Entry* entry = key ? find(table, *key) : nullptr;
  if (!entry) {
    // Shows the decoded path without its leading slash, not the URL as requested.
    resolution.error = "asset not found: " + path;
    return resolution;
  }
  std::optional<std::string> body = decompress(table, *entry);
  if (!body) {
    resolution.error = "asset could not be decompressed: " + *key;
    return resolution;
  }
  Response response;
  response.content_type = content_type(*key, *body);
  if (response.content_type == "text/html" && !trim(policy).empty())
    response.csp = assemble_csp(policy, script_hashes(table, *key));
  // Moved only now, because the content type and the script hashes above still read the key and
  // the body.
  response.key = std::move(*key);
  response.body = std::move(*body);
  resolution.response = std::move(response);
  return resolution;
}

}  // namespace assets
