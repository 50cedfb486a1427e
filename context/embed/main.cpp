// quenlo-embed: turns the static export of the web user interface into the
// program's asset table (table.cpp with the index, blob.S with the streams).
//
//   quenlo-embed --export DIR --out OUT --quality Q
//                [--depfile FILE --depfile-target PATH] [--symbol NAME]
//
// Every file under DIR (hidden directories too) becomes the key "/" + its path
// relative to DIR. Identical contents share one bare Brotli stream. The tool
// rewrites an output only when its content changes, so an unchanged export
// does not relink the program.
#include <brotli/encode.h>
#include <glib.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "context/asset_hash.h"
#include "context/embed/html_scripts.h"

namespace fs = std::filesystem;

namespace {

struct Options {
  fs::path export_dir;
  fs::path out_dir;
  int quality = 11;
  fs::path depfile;
  std::string depfile_target;
  std::string symbol = "embedded_static_data";
};

struct File {
  std::string key;
  std::string bytes;
  size_t stream = 0;  // index into the distinct streams
  uint32_t page_hash_first = 0, page_hash_count = 0;
};

struct Stream {
  const std::string* plain = nullptr;  // bytes of the first key with this content
  std::string compressed;
  uint64_t offset = 0;
  size_t users = 0;
};

[[noreturn]] void fail(const std::string& message) { throw std::runtime_error(message); }

Options parse_options(int argc, char** argv) {
  Options options;
  bool have_export = false, have_out = false;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (i + 1 >= argc) fail("missing value after " + arg);
    std::string value = argv[++i];
    if (arg == "--export") {
      options.export_dir = value;
      have_export = true;
    } else if (arg == "--out") {
      options.out_dir = value;
      have_out = true;
    } else if (arg == "--quality") {
      try {
        options.quality = std::stoi(value);
      } catch (const std::exception&) {
        fail("--quality wants a number from 0 to 11, not " + value);
      }
      if (options.quality < BROTLI_MIN_QUALITY || options.quality > BROTLI_MAX_QUALITY)
        fail("--quality wants a number from 0 to 11, not " + value);
    } else if (arg == "--depfile") {
      options.depfile = value;
    } else if (arg == "--depfile-target") {
      options.depfile_target = value;
    } else if (arg == "--symbol") {
      bool ok = !value.empty() && !g_ascii_isdigit(value[0]);
      for (char c : value) ok = ok && (g_ascii_isalnum(c) || c == '_');
      if (!ok) fail("--symbol wants a C++ identifier, not " + value);
      options.symbol = value;
    } else {
      fail("unknown option " + arg);
    }
  }
  if (!have_export || !have_out) fail("usage: quenlo-embed --export DIR --out OUT [--quality Q] "
                                      "[--depfile FILE --depfile-target PATH] [--symbol NAME]");
  if (!options.depfile.empty() && options.depfile_target.empty()) fail("--depfile needs --depfile-target");
  return options;
}

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) fail("cannot read " + path.string());
  std::ostringstream bytes;
  bytes << in.rdbuf();
  if (in.bad()) fail("cannot read " + path.string());
  return std::move(bytes).str();
}

// Writes `content` to `path` unless the file already holds exactly that.
void write_if_changed(const fs::path& path, const std::string& content) {
  std::error_code ec;
  if (fs::is_regular_file(path, ec) && fs::file_size(path, ec) == content.size() && read_file(path) == content)
    return;
  fs::path temp = path;
  temp += ".tmp";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    out.close();
    if (!out) fail("cannot write " + temp.string());
  }
  fs::rename(temp, path);
}

std::string script_hash(std::string_view bytes) {
  GChecksum* checksum = g_checksum_new(G_CHECKSUM_SHA256);
  g_checksum_update(checksum, reinterpret_cast<const guchar*>(bytes.data()), static_cast<gssize>(bytes.size()));
  guint8 digest[32];
  gsize length = sizeof digest;
  g_checksum_get_digest(checksum, digest, &length);
  g_checksum_free(checksum);
  gchar* base64 = g_base64_encode(digest, length);
  std::string text = std::string("'sha256-") + base64 + "'";
  g_free(base64);
  return text;
}

std::string sha256_hex(std::string_view bytes) {
  gchar* hex = g_compute_checksum_for_data(G_CHECKSUM_SHA256, reinterpret_cast<const guchar*>(bytes.data()),
                                           bytes.size());
  std::string text = hex;
  g_free(hex);
  return text;
}

std::string compress(const std::string& plain, int quality) {
  size_t size = BrotliEncoderMaxCompressedSize(plain.size());
  if (size == 0) size = plain.size() + 1024;  // the bound overflowed; the encoder reports a short buffer
  std::string out(size, '\0');
  if (!BrotliEncoderCompress(quality, 22, BROTLI_MODE_GENERIC, plain.size(),
                             reinterpret_cast<const uint8_t*>(plain.data()), &size,
                             reinterpret_cast<uint8_t*>(out.data())))
    fail("brotli could not compress a file of " + std::to_string(plain.size()) + " bytes");
  out.resize(size);
  return out;
}

void compress_all(std::vector<Stream>& streams, int quality) {
  std::atomic<size_t> next{0};
  std::atomic<bool> failed{false};
  auto work = [&] {
    for (size_t i; (i = next++) < streams.size();) {
      try {
        streams[i].compressed = compress(*streams[i].plain, quality);
      } catch (const std::exception&) {
        failed = true;
      }
    }
  };
  size_t count = std::clamp<size_t>(std::thread::hardware_concurrency(), 1, 16);
  std::vector<std::thread> threads;
  for (size_t t = 1; t < count; ++t) threads.emplace_back(work);
  work();
  for (auto& thread : threads) thread.join();
  if (failed) fail("brotli could not compress the export");
}

struct PerfectHash {
  std::vector<int32_t> displacements;
  std::vector<uint32_t> slots;
};

// Hash and displace: buckets with the most keys first, each given the first
// displacement that moves all its keys to free, distinct slots.
PerfectHash build_perfect_hash(const std::vector<File>& files) {
  const uint32_t n = static_cast<uint32_t>(files.size());
  const uint32_t bucket_count = std::max<uint32_t>(1, (n + 2) / 3);
  const uint32_t slot_count = std::max<uint32_t>(1, n + n / 4);
  std::vector<uint64_t> hashes(n);
  std::vector<std::vector<uint32_t>> buckets(bucket_count);
  for (uint32_t i = 0; i < n; ++i) {
    hashes[i] = assets::key_hash(files[i].key);
    buckets[assets::bucket_of(hashes[i], bucket_count)].push_back(i);
  }
  std::vector<uint32_t> order(bucket_count);
  for (uint32_t b = 0; b < bucket_count; ++b) order[b] = b;
  std::stable_sort(order.begin(), order.end(),
                   [&](uint32_t a, uint32_t b) { return buckets[a].size() > buckets[b].size(); });

  PerfectHash table{std::vector<int32_t>(bucket_count, 0), std::vector<uint32_t>(slot_count, UINT32_MAX)};
  std::vector<uint32_t> chosen;
  for (uint32_t b : order) {
    if (buckets[b].empty()) break;
    bool placed = false;
    for (int32_t d = 0; d < (1 << 24) && !placed; ++d) {
      chosen.clear();
      placed = true;
      for (uint32_t i : buckets[b]) {
        uint32_t slot = assets::slot_of(hashes[i], d, slot_count);
        if (table.slots[slot] != UINT32_MAX || std::find(chosen.begin(), chosen.end(), slot) != chosen.end()) {
          placed = false;
          break;
        }
        chosen.push_back(slot);
      }
      if (placed) {
        table.displacements[b] = d;
        for (size_t k = 0; k < chosen.size(); ++k) table.slots[chosen[k]] = buckets[b][k];
      }
    }
    if (!placed) fail("no displacement separates the keys of one bucket (identical hashes?)");
  }
  return table;
}

// A C++ string literal for arbitrary bytes: printable ASCII as is, the rest as
// three-digit octal escapes (which never swallow a following character).
std::string literal(std::string_view bytes) {
  std::string out = "\"";
  for (unsigned char c : bytes) {
    if (c >= 0x20 && c < 0x7f && c != '"' && c != '\\') {
      out += static_cast<char>(c);
    } else {
      char escape[5];
      std::snprintf(escape, sizeof escape, "\\%03o", c);
      out += escape;
    }
  }
  return out + "\"";
}

bool plain_comment_safe(std::string_view text) {
  return std::all_of(text.begin(), text.end(),
                     [](unsigned char c) { return c >= 0x20 && c < 0x7f && c != '\\'; });
}

std::string depfile_path(const std::string& path) {
  std::string out;
  for (char c : path) {
    if (c == ' ' || c == '#' || c == '\\') out += '\\';
    if (c == '$') out += '$';
    out += c;
  }
  return out;
}

// Quoted for the assembler's .incbin.
std::string assembler_string(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

template <typename T>
std::string array_items(const std::vector<T>& items, size_t per_line) {
  std::ostringstream out;
  if (items.empty()) return "0";  // no empty arrays in C++; the count stays 0
  for (size_t i = 0; i < items.size(); ++i) {
    out << (i % per_line == 0 ? "\n    " : " ") << items[i] << ",";
  }
  return out.str();
}

std::string string_items(const std::vector<std::string>& items) {
  if (items.empty()) return "nullptr";
  std::string out;
  for (const auto& item : items) out += "\n    " + literal(item) + ",";
  return out;
}

int run(const Options& options) {
  std::error_code ec;
  if (!fs::is_directory(options.export_dir, ec))
    fail("the export " + options.export_dir.string() + " is not a directory (build the web export first)");
  const fs::path root = fs::canonical(options.export_dir);
  fs::create_directories(options.out_dir);
  const fs::path out_dir = fs::canonical(options.out_dir);

  // 1. Every file and directory, hidden ones included.
  std::vector<File> files;
  std::vector<std::string> inputs{root.string()};
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
    const auto& entry = *it;
    inputs.push_back(entry.path().string());
    if (entry.is_directory()) continue;
    if (!entry.is_regular_file()) fail("not a regular file: " + entry.path().string());
    std::string key = "/";
    key += entry.path().lexically_relative(root).generic_string();
    files.push_back({std::move(key), read_file(entry.path())});
  }
  if (files.size() > UINT32_MAX / 2) fail("too many files");
  std::sort(files.begin(), files.end(), [](const File& a, const File& b) { return a.key < b.key; });
  std::sort(inputs.begin(), inputs.end());

  // 2. One stream per distinct content, in the order of the first key using it.
  std::vector<Stream> streams;
  std::map<std::string_view, size_t> by_content;
  for (auto& file : files) {
    auto [it, fresh] = by_content.try_emplace(file.bytes, streams.size());
    if (fresh) streams.push_back({&file.bytes});
    file.stream = it->second;
    ++streams[file.stream].users;
  }
  compress_all(streams, options.quality);
  std::string blob;
  uint64_t plain_total = 0;
  for (auto& stream : streams) {
    stream.offset = blob.size();
    blob += stream.compressed;
    plain_total += stream.plain->size();
  }
  if (blob.size() > UINT32_MAX) fail("the compressed export exceeds 4 GiB");

  // 3. Script hashes: every .js file globally; every page's inline scripts.
  std::vector<std::string> global_hashes, page_hashes;
  size_t pages = 0;
  for (auto& file : files) {
    if (file.key.ends_with(".js")) global_hashes.push_back(script_hash(file.bytes));
    if (file.key.ends_with(".html")) {
      ++pages;
      file.page_hash_first = static_cast<uint32_t>(page_hashes.size());
      for (const auto& body : embed::inline_scripts(file.bytes)) page_hashes.push_back(script_hash(body));
      file.page_hash_count = static_cast<uint32_t>(page_hashes.size()) - file.page_hash_first;
    }
  }
  std::sort(global_hashes.begin(), global_hashes.end());

  // 4. The index.
  PerfectHash table = build_perfect_hash(files);
  const std::string blob_symbol = "quenlo_blob_" + options.symbol;
  const std::string blob_digest = sha256_hex(blob);

  std::ostringstream cpp;
  cpp << "// Generated by quenlo-embed from " << (plain_comment_safe(root.string()) ? root.string() : "the export")
      << "; do not edit.\n// blob sha256 " << blob_digest << "\n"
      << "#include \"context/asset_table.h\"\n\n"
      << "extern \"C\" const uint8_t " << blob_symbol << "[];\n\n"
      << "namespace {\n\n"
      << "constexpr char kKeys[] =";
  if (files.empty()) cpp << " \"\"";
  for (const auto& file : files) cpp << "\n    " << literal(file.key);
  cpp << ";\n\nconstexpr assets::Entry kEntries[] = {";
  uint32_t key_offset = 0;
  for (const auto& file : files) {
    const Stream& stream = streams[file.stream];
    cpp << "\n    {" << key_offset << ", " << file.key.size() << ", " << stream.offset << ", "
        << stream.compressed.size() << ", " << file.bytes.size() << ", " << file.page_hash_first << ", "
        << file.page_hash_count << "},";
    if (plain_comment_safe(file.key)) cpp << "  // " << file.key;
    key_offset += static_cast<uint32_t>(file.key.size());
  }
  if (files.empty()) cpp << "{}";
  cpp << "\n};\n\nconstexpr int32_t kDisplacements[] = {" << array_items(table.displacements, 16) << "\n};\n\n"
      << "constexpr uint32_t kSlots[] = {" << array_items(table.slots, 12) << "\n};\n\n"
      << "constexpr const char* kGlobalHashes[] = {" << string_items(global_hashes) << "\n};\n\n"
      << "constexpr const char* kPageHashes[] = {" << string_items(page_hashes) << "\n};\n\n"
      << "constexpr assets::StaticData kData = {\n"
      << "    kKeys, kEntries, " << files.size() << ",\n"
      << "    kDisplacements, " << table.displacements.size() << ",\n"
      << "    kSlots, " << table.slots.size() << ",\n"
      << "    " << blob_symbol << ", " << blob.size() << ",\n"
      << "    kGlobalHashes, " << global_hashes.size() << ",\n"
      << "    kPageHashes, " << page_hashes.size() << ",\n"
      << "};\n\n"
      << "}  // namespace\n\n"
      << "namespace assets {\n"
      << "const StaticData& " << options.symbol << "() { return kData; }\n"
      << "}  // namespace assets\n";

  const fs::path blob_path = out_dir / "blob.bin";
  std::ostringstream asm_text;
  asm_text << "/* Generated by quenlo-embed; do not edit. blob sha256 " << blob_digest << " */\n"
           << "\t.section .rodata\n"
           << "\t.balign 16\n"
           << "\t.globl " << blob_symbol << "\n"
           << "\t.hidden " << blob_symbol << "\n"
           << "\t.type " << blob_symbol << ", @object\n"
           << blob_symbol << ":\n"
           << "\t.incbin " << assembler_string(blob_path.string()) << "\n"
           << "\t.byte 0\n"  // keeps the symbol valid for an empty export
           << "\t.size " << blob_symbol << ", . - " << blob_symbol << "\n"
           << "\t.section .note.GNU-stack,\"\",@progbits\n";

  write_if_changed(blob_path, blob);
  write_if_changed(out_dir / "blob.S", asm_text.str());
  write_if_changed(out_dir / "table.cpp", cpp.str());

  if (!options.depfile.empty()) {
    // Always written: the build tool reads and removes it after every run.
    std::string dep = depfile_path(options.depfile_target) + ":";
    for (const auto& input : inputs) dep += " \\\n  " + depfile_path(input);
    dep += "\n";
    std::ofstream out(options.depfile, std::ios::binary | std::ios::trunc);
    out << dep;
    out.close();
    if (!out) fail("cannot write " + options.depfile.string());
  }

  size_t shared_streams = 0, shared_keys = 0;
  for (const auto& stream : streams) {
    if (stream.users > 1) {
      ++shared_streams;
      shared_keys += stream.users;
    }
  }
  std::cout << "quenlo-embed: " << files.size() << " keys, " << streams.size() << " streams (" << shared_streams
            << " shared by " << shared_keys << " keys), " << blob.size() << " bytes compressed, " << plain_total
            << " bytes plain, " << global_hashes.size() << " global hashes, " << page_hashes.size()
            << " page hashes over " << pages << " pages\n";
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return run(parse_options(argc, argv));
  } catch (const std::exception& error) {
    std::cerr << "quenlo-embed: " << error.what() << "\n";
    return 1;
  }
}
