#include "tools/localserver/ServerLog.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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
  mFile = nullptr;
  // The log names accounts and their auth ids: owner-only, also a file an
  // earlier run left open to others.
  const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
  if (fd == -1) return false;
  struct stat info {};
  if (::fstat(fd, &info) != 0 || (S_ISREG(info.st_mode) && (info.st_mode & 077) != 0 && ::fchmod(fd, 0600) != 0)) {
    ::close(fd);
    return false;
  }
  mFile = ::fdopen(fd, "a");
  if (mFile == nullptr) ::close(fd);
  return mFile != nullptr;
}

void ServerLog::Add(const std::string& line) {
  std::lock_guard<std::mutex> guard(mLock);
  if (mLines.size() >= kKeptLines) mLines.pop_front();
  mLines.push_back(line);
  if (mFile != nullptr) {
    std::fprintf(mFile, "%s\n", line.c_str());
    std::fflush(mFile);
  }
}

std::vector<std::string> ServerLog::GetLines() {
  std::lock_guard<std::mutex> guard(mLock);
  return std::vector<std::string>(mLines.begin(), mLines.end());
}

std::size_t ServerLog::Count(const std::string& text) {
  std::lock_guard<std::mutex> guard(mLock);
  std::size_t n = 0;
  for (const std::string& line : mLines) n += line.find(text) != std::string::npos ? 1 : 0;
  return n;
}

}  // namespace LocalServer
