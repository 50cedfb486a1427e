// The embedded web files: a static, perfect-hashed table from key ("/index.html")
// to one bare Brotli stream, with the script hashes the Content-Security-Policy needs.
// The embed tool (context/embed/) writes the static data; this header is the
// runtime's view of it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace assets {

// One file of the export. Keys and streams point into static data.
struct Entry {
  uint32_t key_offset;     // into StaticData::keys
  uint32_t key_length;
  uint32_t stream_offset;  // into StaticData::blob
  uint32_t stream_length;
  uint32_t plain_length;   // size of the decompressed bytes
  uint32_t page_hash_first;  // into StaticData::page_hashes (HTML pages only)
  uint32_t page_hash_count;
};

// Everything the embed tool emits, as the program sees it.
struct StaticData {
  const char* keys;                  // all keys, concatenated
  const Entry* entries;              // one per key
  uint32_t entry_count;
  const int32_t* displacements;      // perfect-hash displacement per bucket
  uint32_t bucket_count;
  const uint32_t* slots;             // slot -> entry index (UINT32_MAX: empty)
  uint32_t slot_count;
  const uint8_t* blob;               // every distinct stream, concatenated
  uint64_t blob_length;
  const char* const* global_hashes;  // "'sha256-…'" of every .js file, sorted
  uint32_t global_hash_count;
  const char* const* page_hashes;    // inline-script hashes, per page in document order
  uint32_t page_hash_count;
};

// The record start-up assembles from the static data and lends to the context thread.
struct AssetTable {
  const StaticData* data = nullptr;
};

// Defined by the generated table linked into the program (the real export, or
// a probe export in test builds).
const StaticData& embedded_static_data();

AssetTable make_asset_table(const StaticData& data);

// One hash and one comparison; no allocation. nullptr when absent.
const Entry* find(const AssetTable& table, std::string_view key);
std::string_view key_of(const AssetTable& table, const Entry& entry);

// The plain bytes of a key, decompressed on each call; nullopt when absent
// or when the stream does not decompress.
std::optional<std::string> get(const AssetTable& table, std::string_view key);
std::optional<std::string> decompress(const AssetTable& table, const Entry& entry);

// Every key with its stored stream.
void for_each(const AssetTable& table,
              const std::function<void(std::string_view key, std::string_view stream)>& visit);

// Global hashes followed by the page's own (none for a key that is no HTML page).
std::vector<std::string_view> script_hashes(const AssetTable& table, std::string_view key);

// The key a request path of the app scheme resolves to ("/track/" -> "/track.html"),
// or nullopt when no candidate exists.
std::optional<std::string> resolve_key(const AssetTable& table, std::string_view url_path);

// Content type by extension (then by content where the extension says nothing).
std::string content_type(std::string_view key, std::string_view bytes);

// The policy with 'self' ensured in script-src and the hashes appended there.
std::string assemble_csp(std::string_view policy, const std::vector<std::string_view>& hashes);

struct Response {
  std::string key;
  std::string body;
  std::string content_type;
  std::optional<std::string> csp;  // HTML only, when a policy is configured
};

// The whole request resolution: a response, or the error text
// "asset not found: " followed by the path.
struct Resolution {
  std::optional<Response> response;
  std::string error;
};
Resolution resolve_request(const AssetTable& table, std::string_view url_path,
                           std::string_view policy);

}  // namespace assets
