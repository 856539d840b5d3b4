#pragma once

#include <cstdio>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

// What the local game server decoded and did, one line per event, kept for
// tests to assert on and, when a file is given, written through at once.
// Whatever clients send, the log stays bounded: a line is cut at
// kMaxLineBytes, memory keeps the last lines up to kKeptBytes, and the file
// moves to "<file>.1" (replacing an older one) before it would pass its
// limit, so the two take at most twice the limit on disk. A line holds no
// control byte, C0 or C1 (raw, or a C1 one in UTF-8), and no backslash of its
// own: each, from whatever a client chose, is written as \xHH (a backslash
// as \x5c, a C1 control in UTF-8 as both its bytes), so that a client cannot
// add lines of its own, drive a terminal or write what reads as an escape,
// and every `\` in a line begins one. Other bytes, UTF-8 text among them,
// stay as they are (a character whose UTF-8 form holds a byte 0x80-0x9F
// shows it escaped). A line cut at its limit ends before an escape, never
// inside one.

namespace LocalServer {

// Bytes as lower-case hexadecimal, for log lines.
std::string HexText(const std::string& bytes);

// A client's bytes for a log line: whole when short, else their first
// kShownBytes followed by "... (N bytes, sha256 HEX)". Not escaped: the
// log's Add escapes the line once, so that it reads back as the bytes.
std::string ShownBytes(const std::string& bytes);
constexpr std::size_t kShownBytes = 2048;

class ServerLog {
 public:
  ~ServerLog();
  // Appends every later line to the file, which is moved aside (see above)
  // before it grows past `maxFileBytes`; false when it cannot be opened.
  bool WriteTo(const std::string& path, std::size_t maxFileBytes = kDefaultFileBytes);
  static constexpr std::size_t kDefaultFileBytes = 64 * 1024 * 1024;
  // The smallest file limit: a few whole lines.
  static constexpr std::size_t kMinFileBytes = 16 * 1024;
  void Add(const std::string& line);
  // The last lines, at most kKeptLines of them and kKeptBytes together.
  std::vector<std::string> GetLines();
  static constexpr std::size_t kKeptLines = 200000;
  static constexpr std::size_t kKeptBytes = 16 * 1024 * 1024;
  static constexpr std::size_t kMaxLineBytes = 4096;
  // Lines that contain the text.
  std::size_t Count(const std::string& text);
  // The bytes the kept lines hold.
  std::size_t GetKeptBytes();

 private:
  // Opens mPath for appending (emptied first when asked).
  bool Open(bool truncate);

  std::mutex mLock;
  std::deque<std::string> mLines;
  std::size_t mKeptBytes = 0;
  std::string mPath;
  std::size_t mMaxFileBytes = kDefaultFileBytes;
  std::size_t mFileBytes = 0;
  bool mRegular = false;
  FILE* mFile = nullptr;
};

}  // namespace LocalServer
