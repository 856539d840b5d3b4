#include "tools/localserver/ServerLog.h"

namespace LocalServer {

std::string HexText(const std::string& bytes) {
  static const char kDigits[] = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes) {
    out += kDigits[c >> 4];
    out += kDigits[c & 15];
  }
  return out;
}

ServerLog::~ServerLog() {
  if (mFile != nullptr) std::fclose(mFile);
}

bool ServerLog::WriteTo(const std::string& path) {
  std::lock_guard<std::mutex> guard(mLock);
  if (mFile != nullptr) std::fclose(mFile);
  mFile = std::fopen(path.c_str(), "a");
  return mFile != nullptr;
}

void ServerLog::Add(const std::string& line) {
  std::lock_guard<std::mutex> guard(mLock);
  mLines.push_back(line);
  if (mFile != nullptr) {
    std::fprintf(mFile, "%s\n", line.c_str());
    std::fflush(mFile);
  }
}

std::vector<std::string> ServerLog::GetLines() {
  std::lock_guard<std::mutex> guard(mLock);
  return mLines;
}

std::size_t ServerLog::Count(const std::string& text) {
  std::lock_guard<std::mutex> guard(mLock);
  std::size_t n = 0;
  for (const std::string& line : mLines) n += line.find(text) != std::string::npos ? 1 : 0;
  return n;
}

}  // namespace LocalServer
