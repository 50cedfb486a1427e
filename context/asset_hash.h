// The hash of the embedded asset table, shared by the embed tool (which builds
// the displacement table) and the runtime lookup (which uses it). Changing it
// changes both sides at once, because both include this header.
#pragma once

#include <cstdint>
#include <string_view>

namespace assets {

// 64-bit FNV-1a over the key, finished with the murmur3 mixer so that both
// halves of the result are well spread.
constexpr uint64_t mix64(uint64_t h) {
  h ^= h >> 33;
  h *= 0xff51afd7ed558ccdULL;
  h ^= h >> 33;
  h *= 0xc4ceb9fe1a85ec53ULL;
  h ^= h >> 33;
  return h;
}

constexpr uint64_t key_hash(std::string_view key) {
  uint64_t h = 0xcbf29ce484222325ULL;
  for (char c : key) {
    h ^= static_cast<unsigned char>(c);
    h *= 0x100000001b3ULL;
  }
  return mix64(h);
}

// Hash and displace: the key's hash picks a bucket; the bucket's displacement,
// chosen by the tool so that no two keys meet, moves the hash to a slot.
constexpr uint32_t bucket_of(uint64_t hash, uint32_t bucket_count) {
  return static_cast<uint32_t>((hash >> 32) % bucket_count);
}

constexpr uint32_t slot_of(uint64_t hash, int32_t displacement, uint32_t slot_count) {
  return static_cast<uint32_t>(
      mix64(hash ^ (static_cast<uint64_t>(static_cast<uint32_t>(displacement)) * 0x9e3779b97f4a7c15ULL)) %
      slot_count);
}

}  // namespace assets
