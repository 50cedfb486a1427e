// The embed tool run as the build runs it, and the table of the configured
// export (the real static export of the web user interface).
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "context/asset_table.h"

namespace assets {
// Has to match, in name and namespace, the function linked in for the configured export.
const StaticData& export_static_data();
}

namespace {

namespace fs = std::filesystem;

const fs::path kFixture = fs::path(QUENLO_SOURCE_DIR) / "tests/fixtures/embed-small";

// A missing output file reads as an empty string, so the searches for expected text in it fail
// instead of throwing.
std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

struct ToolRun {
  // Stays -1 when the pipe cannot be opened or the command does not exit normally, so a check for
  // 0 fails in those cases too.
  int status = -1;
  std::string output;  // stdout and stderr
};

// Wraps a path for the shell. A single quote cannot be escaped inside single quotes, so each one
// closes the string, adds an escaped quote and opens it again: it's becomes 'it'\''s'.
std::string quoted(const fs::path& path) {
  std::string out = "'";
  for (char c : path.string()) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// args goes to the shell as written, so callers quote paths themselves. Standard error is merged
// into the pipe, which lets the tests search messages and figures in one string.
ToolRun run_tool(const std::string& args) {
  std::string command = quoted(QUENLO_EMBED_TOOL) + " " + args + " 2>&1";
  ToolRun run;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return run;
  char buffer[4096];
  // Reads to the end of the output before pclose(); closing early could break the pipe under a
  // tool that is still writing.
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) run.output.append(buffer, n);
  int status = pclose(pipe);
  // pclose() returns a wait status, not the exit code, so it has to be unpacked first.
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

// Puts the depfile next to the outputs and names table.cpp as its target. extra is appended
// unquoted and may hold several options. The tests pass an out directory that does not exist yet,
// so the tool has to create it.
ToolRun embed(const fs::path& export_dir, const fs::path& out, const std::string& extra = "") {
  return run_tool("--export " + quoted(export_dir) + " --out " + quoted(out) + " --quality 5 --depfile " +
                  quoted(out / "embed.d") + " --depfile-target " + quoted(out / "table.cpp") + " " + extra);
}

class EmbedTool : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp() replaces the X's in place, so this has to be a writable array and not a pointer to
    // a literal.
    char pattern[] = "/tmp/quenlo-embed-test-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

TEST_F(EmbedTool, PrintsTheTableFiguresAndNamesEveryInputInTheDepfile) {
  ToolRun run = embed(kFixture, dir_ / "out");
  ASSERT_EQ(run.status, 0) << run.output;
  // 18 files; main.js/main-copy.js and a.svg/b.svg share streams.
  EXPECT_NE(run.output.find("18 keys, 16 streams (2 shared by 4 keys)"), std::string::npos) << run.output;
  // The 9 page hashes are the 7 inline scripts of the root page plus one each for the settings and
  // docs pages; the fourth page has none.
  EXPECT_NE(run.output.find("3 global hashes, 9 page hashes over 4 pages"), std::string::npos) << run.output;

  const std::string dep = read_file(dir_ / "out/embed.d");
  // rfind() with position 0 can match at the start only, so this tests the prefix: the make rule
  // has to open with the target.
  EXPECT_EQ(dep.rfind((dir_ / "out/table.cpp").string() + ":", 0), 0u) << dep;
  std::set<std::string> named;
  std::istringstream words(dep);
  // Splitting at white space is enough for plain names; line continuations merely become extra
  // words in the set.
  for (std::string w; words >> w;) named.insert(w);
  // The depfile is expected to hold canonical paths, so the walk starts from the canonical root to
  // make the strings equal.
  const fs::path root = fs::canonical(kFixture);
  EXPECT_TRUE(named.count(root.string()));
  // Directories are checked as well as files. Listing them lets the build notice an added or
  // removed file, which changes the directory and none of the files already listed.
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    std::string path = entry.path().string();
    if (path.find_first_of(" #$\\") != std::string::npos) continue;  // escaped in the depfile
    EXPECT_TRUE(named.count(path)) << path;
  }
  EXPECT_TRUE(named.count((root / ".well-known").string()));
  EXPECT_TRUE(named.count((root / "settings").string()));

  const std::string assembly = read_file(dir_ / "out/blob.S");
  EXPECT_NE(assembly.find(".incbin"), std::string::npos);
  // This section marks the object as not needing an executable stack; hand-made assembly without
  // it can make the linker ask for one.
  EXPECT_NE(assembly.find(".section .note.GNU-stack"), std::string::npos);
  // The function name used when no --symbol is given.
  EXPECT_NE(read_file(dir_ / "out/table.cpp").find("const StaticData& embedded_static_data()"), std::string::npos);
}

TEST_F(EmbedTool, RewritesOutputsOnlyWhenTheExportChanges) {
  // Works on a copy because the test edits a file of the export further down.
  fs::copy(kFixture, dir_ / "export", fs::copy_options::recursive);
  ASSERT_EQ(embed(dir_ / "export", dir_ / "out", "--symbol probe_data").status, 0);
  // A day back, so that any rewrite shows in the time stamp whatever the resolution of the file
  // system's clock.
  const auto old_time = fs::file_time_type::clock::now() - std::chrono::hours(24);
  const char* outputs[] = {"table.cpp", "blob.S", "blob.bin"};
  for (auto name : outputs) fs::last_write_time(dir_ / "out" / name, old_time);
  const std::string table = read_file(dir_ / "out/table.cpp");
  const std::string assembly = read_file(dir_ / "out/blob.S");
  EXPECT_NE(table.find("const StaticData& probe_data()"), std::string::npos);

  // Same input and same options: the three outputs must keep their old time, or each build would
  // recompile them.
  ASSERT_EQ(embed(dir_ / "export", dir_ / "out", "--symbol probe_data").status, 0);
  for (auto name : outputs) EXPECT_EQ(fs::last_write_time(dir_ / "out" / name), old_time) << name;
  EXPECT_TRUE(fs::exists(dir_ / "out/embed.d"));

  // Same sizes, other bytes: the blob and the assembly that includes it change.
  std::ofstream(dir_ / "export/_next/static/chunks/app.css", std::ios::trunc) << "body { margin: 1; }\n";
  ASSERT_EQ(embed(dir_ / "export", dir_ / "out", "--symbol probe_data").status, 0);
  // The assembly pulls the blob in with .incbin, so its own text has to change too for a build
  // that watches blob.S to assemble it again.
  EXPECT_NE(read_file(dir_ / "out/blob.S"), assembly);
  EXPECT_NE(fs::last_write_time(dir_ / "out/blob.bin"), old_time);
}

TEST_F(EmbedTool, RefusesBadInvocations) {
  struct Case {
    std::string args, message;
  };
  // In order: an export that does not exist, a quality above Brotli's maximum of 11, a symbol that
  // is no identifier, and a call without --out.
  const std::vector<Case> cases = {
      {"--export " + quoted(dir_ / "missing") + " --out " + quoted(dir_ / "out"), "is not a directory"},
      {"--export " + quoted(kFixture) + " --out " + quoted(dir_ / "out") + " --quality 12", "--quality"},
      {"--export " + quoted(kFixture) + " --out " + quoted(dir_ / "out") + " --symbol 'no such'", "--symbol"},
      {"--export " + quoted(kFixture), "usage"},
  };
  for (const auto& c : cases) {
    ToolRun run = run_tool(c.args);
    EXPECT_NE(run.status, 0) << c.args;
    EXPECT_NE(run.output.find(c.message), std::string::npos) << c.args << ": " << run.output;
  }
  // One check after the loop is enough, since the first three cases name the same output
  // directory.
  EXPECT_FALSE(fs::exists(dir_ / "out/table.cpp"));
}

// ---------------------------------------------------------------------------

TEST(ExportTable, EveryKeyIsFoundWithOneLookup) {
  // The real export may not have been built, and then the test is skipped instead of failing.
  if (!fs::exists(fs::path(QUENLO_WEB_EXPORT) / "index.html"))
    GTEST_SKIP() << "no static export at " << QUENLO_WEB_EXPORT;
  const auto table = assets::make_asset_table(assets::export_static_data());
  ASSERT_GT(table.data->entry_count, 0u);
  ASSERT_NE(assets::find(table, "/index.html"), nullptr);

  size_t keys = 0, html = 0;
  std::set<std::string> seen;
  assets::for_each(table, [&](std::string_view key, std::string_view stream) {
    ++keys;
    // emplace() reports false for a key that was visited before, which catches duplicates that a
    // plain count would miss.
    EXPECT_TRUE(seen.emplace(key).second) << key;
    const assets::Entry* entry = assets::find(table, key);
    ASSERT_NE(entry, nullptr) << key;
    EXPECT_EQ(assets::key_of(table, *entry), key);
    auto plain = assets::decompress(table, *entry);
    ASSERT_TRUE(plain) << key;
    EXPECT_EQ(plain->size(), entry->plain_length) << key;
    if (key.ends_with(".html")) {
      ++html;
      // A page carries the global hashes plus its own, with repeats kept, so the two counts simply
      // add up.
      EXPECT_EQ(assets::script_hashes(table, key).size(), table.data->global_hash_count + entry->page_hash_count);
    }
    // A near miss of every key is absent.
    EXPECT_EQ(assets::find(table, std::string(key) + "x"), nullptr) << key;
  });
  EXPECT_EQ(keys, table.data->entry_count);
  EXPECT_GT(html, 0u);
  for (uint32_t i = 0; i < table.data->global_hash_count; ++i) {
    std::string_view hash = table.data->global_hashes[i];
    // The prefix 'sha256- with its quote is 8 characters, 32 bytes in base64 are 44, and the
    // closing quote makes 53.
    EXPECT_EQ(hash.size(), 53u) << hash;
    if (i > 0) {
      // Equal neighbours are allowed, because identical script files each contribute their hash.
      EXPECT_LE(std::string_view(table.data->global_hashes[i - 1]), hash);
    }
  }
  EXPECT_EQ(assets::find(table, "/no/such/file.html"), nullptr);
  EXPECT_EQ(assets::find(table, ""), nullptr);
}

}  // namespace
