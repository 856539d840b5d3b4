#include "tools/localserver/ServerLog.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

namespace LocalServer {

std::string HexText(const std::string& bytes) {
  static const char kDigits[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (unsigned char c : bytes) {
    out += kDigits[c >> 4];
    out += kDigits[c & 15];
  }
  return out;
}

namespace {

std::string Sha256Hex(const std::string& bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr) != 1) return "?";
  return HexText(std::string(reinterpret_cast<const char*>(digest), length));
}

}  // namespace

namespace {

bool IsC1(unsigned char c) { return c >= 0x80 && c <= 0x9F; }

// Appends the text with each byte a terminal or a reader could take for
// something else as \xHH: C0 and C1 controls (a C1 one's UTF-8 form as
// both its bytes), DEL, and the backslash, which so always begins an escape.
// Appends whole pieces only while `out` stays within `limit` bytes; returns
// how many bytes of the text it took.
std::size_t AppendEscaped(std::string& out, const std::string& text, std::size_t limit) {
  static const char kDigits[] = "0123456789abcdef";
  std::size_t i = 0;
  while (i < text.size()) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    std::size_t bytes = 1;
    if (c == 0xC2 && i + 1 < text.size() && IsC1(static_cast<unsigned char>(text[i + 1]))) bytes = 2;
    const bool escaped = bytes == 2 || c < 0x20 || c == 0x7F || IsC1(c) || c == '\\';
    if (out.size() + (escaped ? 4 * bytes : 1) > limit) break;
    for (std::size_t k = 0; k < bytes; ++k) {
      const unsigned char b = static_cast<unsigned char>(text[i + k]);
      if (escaped) {
        out += "\\x";
        out += kDigits[b >> 4];
        out += kDigits[b & 15];
      } else {
        out += static_cast<char>(b);
      }
    }
    i += bytes;
  }
  return i;
}

}  // namespace

std::string ShownBytes(const std::string& bytes) {
  if (bytes.size() <= kShownBytes) return bytes;
  return bytes.substr(0, kShownBytes) + "... (" + std::to_string(bytes.size()) + " bytes, sha256 " +
         Sha256Hex(bytes) + ")";
}

ServerLog::~ServerLog() {
  if (mFile != nullptr) std::fclose(mFile);
}

bool ServerLog::Open(bool truncate) {
  // The log names accounts and their auth ids: owner-only, also a file an
  // earlier run left open to others.
  const int fd =
      ::open(mPath.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | (truncate ? O_TRUNC : 0), 0600);
  if (fd == -1) return false;
  struct stat info {};
  if (::fstat(fd, &info) != 0 ||
      (S_ISREG(info.st_mode) && (info.st_mode & 077) != 0 && ::fchmod(fd, 0600) != 0)) {
    ::close(fd);
    return false;
  }
  mFile = ::fdopen(fd, "a");
  if (mFile == nullptr) {
    ::close(fd);
    return false;
  }
  mRegular = S_ISREG(info.st_mode);
  mFileBytes = mRegular && !truncate ? static_cast<std::size_t>(info.st_size) : 0;
  return true;
}

bool ServerLog::WriteTo(const std::string& path, std::size_t maxFileBytes) {
  std::lock_guard<std::mutex> guard(mLock);
  if (mFile != nullptr) std::fclose(mFile);
  mFile = nullptr;
  mPath = path;
  mMaxFileBytes = std::max(maxFileBytes, kMinFileBytes);
  return Open(false);
}

void ServerLog::Add(const std::string& text) {
  // Whatever a caller put in, one event stays one line that no terminal
  // acts on.
  std::string line;
  line.reserve(std::min(text.size(), kMaxLineBytes));
  if (AppendEscaped(line, text, kMaxLineBytes) < text.size())
    line += "... (" + std::to_string(text.size()) + " bytes)";
  std::lock_guard<std::mutex> guard(mLock);
  // Each kept line also costs its string and its slot.
  const std::size_t cost = line.size() + sizeof(std::string);
  while (!mLines.empty() && (mLines.size() >= kKeptLines || mKeptBytes + cost > kKeptBytes)) {
    mKeptBytes -= mLines.front().size() + sizeof(std::string);
    mLines.pop_front();
  }
  if (mFile != nullptr) {
    // A regular file moves aside before it passes its limit (emptied where
    // it cannot move); what is not one (a terminal, a pipe) is written on.
    if (mRegular && mFileBytes > 0 && mFileBytes + line.size() + 1 > mMaxFileBytes) {
      std::fclose(mFile);
      mFile = nullptr;
      Open(std::rename(mPath.c_str(), (mPath + ".1").c_str()) != 0);
    }
    if (mFile != nullptr) {
      std::fwrite(line.data(), 1, line.size(), mFile);
      std::fputc('\n', mFile);
      std::fflush(mFile);
      mFileBytes += line.size() + 1;
    }
  }
  mKeptBytes += cost;
  mLines.push_back(std::move(line));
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

std::size_t ServerLog::GetKeptBytes() {
  std::lock_guard<std::mutex> guard(mLock);
  return mKeptBytes;
}

}  // namespace LocalServer
