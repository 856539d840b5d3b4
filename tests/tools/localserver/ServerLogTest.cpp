// The server's log stays bounded whatever the lines: each is cut at its
// limit, memory keeps the last ones up to a size, the file moves aside
// before it passes its limit; a client's bytes are shown short and on one
// line.
#include "tools/localserver/ServerLog.h"

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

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

}  // namespace
