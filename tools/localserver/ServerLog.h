#pragma once

#include <cstdio>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

// What the local game server decoded and did, one line per event, kept for
// tests to assert on and, when a file is given, written through at once.

namespace LocalServer {

// Bytes as lower-case hexadecimal, for log lines.
std::string HexText(const std::string& bytes);

class ServerLog {
 public:
  ~ServerLog();
  // Appends every later line to the file; false when it cannot be opened.
  bool WriteTo(const std::string& path);
  void Add(const std::string& line);
  // The last kKeptLines lines (the file has all of them).
  std::vector<std::string> GetLines();
  static constexpr std::size_t kKeptLines = 200000;
  // Lines that contain the text.
  std::size_t Count(const std::string& text);

 private:
  std::mutex mLock;
  std::deque<std::string> mLines;
  FILE* mFile = nullptr;
};

}  // namespace LocalServer
