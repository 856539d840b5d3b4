#pragma once

#include <cstdio>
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
  std::vector<std::string> GetLines();
  // Lines that contain the text.
  std::size_t Count(const std::string& text);

 private:
  std::mutex mLock;
  std::vector<std::string> mLines;
  FILE* mFile = nullptr;
};

}  // namespace LocalServer
