// The server's log stays bounded whatever the lines: each is cut at its
// limit, memory keeps the last ones up to a size, the file moves aside
// before it passes its limit; a client's bytes are shown short and on one
// line.
#include "tools/localserver/ServerLog.h"

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

std::string ReadAll(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

TEST(ServerLog, MemoryKeepsTheLastLinesUpToItsSizeEachCutAtItsLimit) {
  LocalServer::ServerLog log;
  // One and a half times the kept size in lines over the line limit.
  const std::size_t lineBytes = LocalServer::ServerLog::kMaxLineBytes + 100;
  const std::size_t count =
      3 * LocalServer::ServerLog::kKeptBytes / LocalServer::ServerLog::kMaxLineBytes / 2;
  for (std::size_t i = 0; i < count; ++i) log.Add(std::to_string(i) + " " + std::string(lineBytes, 'x'));
  const std::vector<std::string> lines = log.GetLines();
  ASSERT_FALSE(lines.empty());
  std::size_t bytes = 0;
  for (const std::string& line : lines) {
    bytes += line.size();
    EXPECT_LE(line.size(), LocalServer::ServerLog::kMaxLineBytes + 32);
  }
  EXPECT_LE(bytes, LocalServer::ServerLog::kKeptBytes);
  EXPECT_LE(log.GetKeptBytes(), LocalServer::ServerLog::kKeptBytes);
  // The newest stay, cut with the length they had.
  const std::string last = std::to_string(count - 1) + " ";
  EXPECT_EQ(lines.back().rfind(last, 0), 0u);
  const std::string whole = "... (" + std::to_string(last.size() + lineBytes) + " bytes)";
  ASSERT_GE(lines.back().size(), whole.size());
  EXPECT_EQ(lines.back().substr(lines.back().size() - whole.size()), whole);
  EXPECT_EQ(lines.back().size(), LocalServer::ServerLog::kMaxLineBytes + whole.size());
  // Well over half the kept size is still there: the oldest went, not all.
  EXPECT_GT(bytes, LocalServer::ServerLog::kKeptBytes / 2);
  EXPECT_EQ(log.Count(last), 1u);
}

TEST(ServerLog, TheFileMovesAsideBeforeItPassesItsLimit) {
  char folder[] = "/tmp/pinball-server-log-XXXXXX";
  ASSERT_NE(::mkdtemp(folder), nullptr);
  const std::string path = std::string(folder) + "/server.log";
  constexpr std::size_t kLimit = LocalServer::ServerLog::kMinFileBytes;
  // An earlier run's file, already near its limit.
  { std::ofstream(path) << std::string(kLimit - 10, 'e') << "\n"; }
  {
    LocalServer::ServerLog log;
    // Below the smallest limit: the smallest is taken.
    ASSERT_TRUE(log.WriteTo(path, 100));
    for (int i = 0; i < 100; ++i) log.Add("line " + std::to_string(i) + " " + std::string(1000, 'y'));
  }
  const std::string current = ReadAll(path);
  const std::string earlier = ReadAll(path + ".1");
  EXPECT_LE(current.size(), kLimit);
  EXPECT_LE(earlier.size(), kLimit);
  // 100 lines of about 1 KiB went through seven files: the last one ends
  // the current file, the one before the moved one, whole lines each.
  EXPECT_NE(current.find("line 99 "), std::string::npos);
  EXPECT_EQ(current.back(), '\n');
  EXPECT_EQ(current.rfind("line ", 0), 0u);
  EXPECT_EQ(earlier.rfind("line ", 0), 0u);
  EXPECT_EQ(earlier.back(), '\n');
  EXPECT_EQ(earlier.find("eeee"), std::string::npos) << "the earlier run's text is long gone";
  struct stat info {};
  ASSERT_EQ(::stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  std::filesystem::remove_all(folder);
}

TEST(ServerLog, AClientsBytesAreShownShortAndOnOneLine) {
  const std::string million(1000000, 'a');
  const struct {
    std::string bytes;
    std::string shown;
  } cases[] = {
      {"", ""},
      {"{\"a\": 1}", "{\"a\": 1}"},
      {std::string("x\ny\r\0z\x7f", 7), "x\\x0ay\\x0d\\x00z\\x7f"},
      {std::string(LocalServer::kShownBytes, 'b'), std::string(LocalServer::kShownBytes, 'b')},
      // The first bytes, the length and the SHA-256 (of a million 'a's).
      {million,
       std::string(LocalServer::kShownBytes, 'a') +
           "... (1000000 bytes, sha256 cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes.substr(0, 20));
    EXPECT_EQ(LocalServer::ShownBytes(c.bytes), c.shown);
  }
}

// Whatever a caller put in a line (a client's name, letter or server
// name), it stays one line in memory and in the file, with no control byte.
TEST(ServerLog, ALineWithControlBytesStaysOneLineWithoutThem) {
  char folder[] = "/tmp/pinball-server-log-XXXXXX";
  ASSERT_NE(::mkdtemp(folder), nullptr);
  const std::string path = std::string(folder) + "/server.log";
  const std::size_t limit = LocalServer::ServerLog::kMaxLineBytes;
  const struct {
    std::string text;
    std::string line;
  } cases[] = {
      {"[1] connected over TLS as a\n[1] U 1 sign-in -> 0",
       "[1] connected over TLS as a\\x0a[1] U 1 sign-in -> 0"},
      {std::string("[2] \x1b]0;title\x07\r\0 unhandled", 26), "[2] \\x1b]0;title\\x07\\x0d\\x00 unhandled"},
      {"caf\xc3\xa9 \x7f", "caf\xc3\xa9 \\x7f"},
      // Escaped past the line limit: cut there, with the length it had.
      {std::string(limit, '\n'),
       [&] {
         std::string cut;
         while (cut.size() < limit) cut += "\\x0a";
         return cut.substr(0, limit) + "... (" + std::to_string(limit) + " bytes)";
       }()},
  };
  {
    LocalServer::ServerLog log;
    ASSERT_TRUE(log.WriteTo(path));
    for (const auto& c : cases) log.Add(c.text);
    const std::vector<std::string> lines = log.GetLines();
    ASSERT_EQ(lines.size(), std::size(cases));
    for (std::size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(lines[i], cases[i].line) << i;
  }
  std::string expected;
  for (const auto& c : cases) expected += c.line + "\n";
  EXPECT_EQ(ReadAll(path), expected);
  std::filesystem::remove_all(folder);
}

}  // namespace
