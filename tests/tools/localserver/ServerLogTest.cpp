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

// Shown short; escaped once, by the log line that holds them.
TEST(ServerLog, AClientsBytesAreShownShortAndOnOneLine) {
  const std::string million(1000000, 'a');
  const struct {
    std::string bytes;
    std::string shown;
    std::string logged;
  } cases[] = {
      {"", "", "body "},
      {"{\"a\": 1}", "{\"a\": 1}", "body {\"a\": 1}"},
      {std::string("x\ny\r\0z\x7f\\n", 9), std::string("x\ny\r\0z\x7f\\n", 9),
       "body x\\x0ay\\x0d\\x00z\\x7f\\x5cn"},
      {std::string(LocalServer::kShownBytes, 'b'), std::string(LocalServer::kShownBytes, 'b'),
       "body " + std::string(LocalServer::kShownBytes, 'b')},
      // The first bytes, the length and the SHA-256 (of a million 'a's).
      {million,
       std::string(LocalServer::kShownBytes, 'a') +
           "... (1000000 bytes, sha256 cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0)",
       "body " + std::string(LocalServer::kShownBytes, 'a') +
           "... (1000000 bytes, sha256 cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0)"},
  };
  LocalServer::ServerLog log;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes.substr(0, 20));
    EXPECT_EQ(LocalServer::ShownBytes(c.bytes), c.shown);
    log.Add("body " + LocalServer::ShownBytes(c.bytes));
    EXPECT_EQ(log.GetLines().back(), c.logged);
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

// A line as the log wrote it, its escapes undone: false when a `\` begins
// no whole escape.
bool Unescape(const std::string& line, std::string& out) {
  const auto digit = [](char c) {
    return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
  };
  out.clear();
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] != '\\') {
      out += line[i];
      continue;
    }
    if (i + 3 >= line.size() || line[i + 1] != 'x' || digit(line[i + 2]) < 0 || digit(line[i + 3]) < 0)
      return false;
    out += static_cast<char>(digit(line[i + 2]) * 16 + digit(line[i + 3]));
    i += 3;
  }
  return true;
}

// No byte a terminal acts on: C0 and C1 controls, DEL, nor a C1 control's
// UTF-8 form.
bool HasNoControl(const std::string& line) {
  for (std::size_t i = 0; i < line.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(line[i]);
    if (c < 0x20 || c == 0x7F || (c >= 0x80 && c <= 0x9F)) return false;
  }
  return true;
}

// C1 controls, raw and in UTF-8, and the backslash are escaped as the C0
// ones are: a line reads back as the bytes it was given, and a client's
// literal "\x0a" does not read as a newline. Other UTF-8 text stays as it
// is.
TEST(ServerLog, C1ControlsAndTheBackslashAreEscapedSoEveryLineReadsBack) {
  const struct {
    std::string text;
    std::string line;
  } cases[] = {
      {"CSI \x9b"
       "2J, NEL \x85, first \x80, last \x9f",
       "CSI \\x9b2J, NEL \\x85, first \\x80, last \\x9f"},
      {"UTF-8 CSI \xc2\x9b"
       "2J, NEL \xc2\x85, \xc2\x80 \xc2\x9f",
       "UTF-8 CSI \\xc2\\x9b2J, NEL \\xc2\\x85, \\xc2\\x80 \\xc2\\x9f"},
      // A lead byte before its C1 pair, one before no C1 byte, one at the end.
      {"\xc2\xc2\x9b \xc2\xa0 \xc2", "\xc2\\xc2\\x9b \xc2\xa0 \xc2"},
      {"a client's \\x0a and C:\\dir\\", "a client's \\x5cx0a and C:\\x5cdir\\x5c"},
      {"\\\n", "\\x5c\\x0a"},
      // Other bytes as they are: UTF-8 text, 0xA0 and above alone.
      {"caf\xc3\xa9 \xc3\xbc \xa0\xff ~", "caf\xc3\xa9 \xc3\xbc \xa0\xff ~"},
      // A character whose UTF-8 form holds a C1 byte shows it escaped.
      {"\xe2\x82\xac", "\xe2\\x82\xac"},
  };
  LocalServer::ServerLog log;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    log.Add(c.text);
    const std::string line = log.GetLines().back();
    EXPECT_EQ(line, c.line);
    EXPECT_TRUE(HasNoControl(line));
    std::string back;
    EXPECT_TRUE(Unescape(line, back));
    EXPECT_EQ(back, c.text);
  }
}

// A line past its limit is cut before an escape that would straddle it
// (and before a C1 control's UTF-8 pair), never inside: for every offset
// around the limit, the line ends in whole escapes, reads back as a prefix
// of the text, and keeps as much of it as fits.
TEST(ServerLog, ALineCutAtItsLimitNeverEndsInsideAnEscape) {
  const std::size_t limit = LocalServer::ServerLog::kMaxLineBytes;
  const std::string pieces[] = {"\n", "\\", "\x9b", "\xc2\x85", "\xc3\xa9"};
  LocalServer::ServerLog log;
  for (const std::string& piece : pieces) {
    for (std::size_t at = limit - 10; at <= limit + 2; ++at) {
      SCOPED_TRACE(testing::Message() << "piece " << &piece - pieces << " at " << at);
      const std::string text = std::string(at, 'p') + piece + piece + std::string(20, 'q');
      log.Add(text);
      const std::string line = log.GetLines().back();
      const std::string tail = "... (" + std::to_string(text.size()) + " bytes)";
      ASSERT_GT(line.size(), tail.size());
      ASSERT_EQ(line.substr(line.size() - tail.size()), tail);
      const std::string kept = line.substr(0, line.size() - tail.size());
      EXPECT_LE(kept.size(), limit);
      // Short of the limit by less than one escape of a C1 pair.
      EXPECT_GT(kept.size(), limit - 8);
      EXPECT_TRUE(HasNoControl(kept));
      std::string back;
      ASSERT_TRUE(Unescape(kept, back)) << kept.substr(kept.size() - 12);
      EXPECT_EQ(back, text.substr(0, back.size()));
      // A C1 control's pair is kept whole or not at all.
      EXPECT_FALSE(back.back() == '\xc2' && text[back.size()] == '\x85');
    }
  }
}

}  // namespace
