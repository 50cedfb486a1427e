// The embedded asset table of the program: its size, and how fast every key is
// looked up and decompressed once (the work of serving the whole export).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "context/asset_table.h"

int main() {
  const assets::AssetTable table = assets::make_asset_table(assets::embedded_static_data());
  const assets::StaticData& data = *table.data;

  std::vector<std::string> keys;
  // Keys with equal content can point at one stream, so the offset identifies a stream and the
  // count tells how many keys share it.
  std::map<uint32_t, uint32_t> users_by_stream;  // stream offset -> keys using it
  uint64_t plain_distinct = 0, plain_all = 0;
  for (uint32_t i = 0; i < data.entry_count; ++i) {
    const assets::Entry& e = data.entries[i];
    keys.emplace_back(assets::key_of(table, e));
    // Only the first key at an offset adds to the distinct total. Two keys sharing a stream of 500
    // plain bytes give plain_distinct 500 and plain_all 1000.
    if (users_by_stream[e.stream_offset]++ == 0) plain_distinct += e.plain_length;
    plain_all += e.plain_length;
  }
  size_t shared_streams = 0, shared_keys = 0;
  for (const auto& [offset, users] : users_by_stream)
    if (users > 1) ++shared_streams, shared_keys += users;

  std::printf("asset table: %u keys, %zu streams (%zu shared by %zu keys)\n", data.entry_count,
              users_by_stream.size(), shared_streams, shared_keys);
  std::printf("  compressed %llu bytes, plain %llu bytes (distinct streams), %llu bytes (every key), ratio %.3f\n",
              static_cast<unsigned long long>(data.blob_length), static_cast<unsigned long long>(plain_distinct),
              static_cast<unsigned long long>(plain_all),
              plain_distinct ? static_cast<double>(data.blob_length) / plain_distinct : 0.0);
  std::printf("  %u global hashes, %u page hashes\n", data.global_hash_count, data.page_hash_count);
  // Stops before the timings, which divide by the number of keys.
  if (keys.empty()) return 0;

  using clock = std::chrono::steady_clock;
  // An odd count leaves one middle value after sorting: index 9 / 2 = 4, with four rounds on
  // either side.
  constexpr int kRounds = 9;

  // Lookup alone: one hash and one comparison per key.
  std::vector<double> lookup_ns;
  for (int round = 0; round < kRounds; ++round) {
    // Counting the hits gives the lookups a result that is used, so they cannot be optimised away,
    // and lets the check below prove that each key was found in each repeat.
    size_t found = 0;
    auto start = clock::now();
    for (int repeat = 0; repeat < 100; ++repeat)
      for (const auto& key : keys) found += assets::find(table, key) != nullptr;
    double ns = std::chrono::duration<double, std::nano>(clock::now() - start).count();
    if (found != keys.size() * 100) {
      std::fprintf(stderr, "lookup missed a key\n");
      return 1;
    }
    lookup_ns.push_back(ns / (100.0 * keys.size()));
  }

  // Look up and decompress every key once.
  std::vector<double> seconds;
  for (int round = 0; round < kRounds; ++round) {
    uint64_t bytes = 0;
    auto start = clock::now();
    for (const auto& key : keys) {
      auto plain = assets::get(table, key);
      if (!plain) {
        std::fprintf(stderr, "%s does not decompress\n", key.c_str());
        return 1;
      }
      // The sum must equal plain_all, the total recorded in the table; a round that differs ends
      // the program with status 1.
      bytes += plain->size();
    }
    // The time covers lookup, decompression, and allocating and freeing each plain string.
    seconds.push_back(std::chrono::duration<double>(clock::now() - start).count());
    if (bytes != plain_all) return 1;
  }
  std::sort(lookup_ns.begin(), lookup_ns.end());
  std::sort(seconds.begin(), seconds.end());
  const double median = seconds[kRounds / 2];
  std::printf("  lookup: %.1f ns per key (median of %d rounds)\n", lookup_ns[kRounds / 2], kRounds);
  // Bytes per second divided by 1e6: 50,000,000 plain bytes in a median of 0.25 s print as 250.0
  // ms and 200.0 MB/s.
  std::printf("  every key looked up and decompressed once: %.1f ms, %.1f MB/s of plain bytes (median of %d)\n",
              median * 1e3, plain_all / median / 1e6, kRounds);
  return 0;
}
