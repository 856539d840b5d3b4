#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Reading and writing the game protocol's big-endian messages on the local
// server's side, written independently of the client's buffers.

namespace LocalServer {

// The results a transaction service answers with.
inline constexpr int kOK = 0;
inline constexpr int kNotSignedIn = 3;
inline constexpr int kInvalidPacket = 4;
// A request the store could not read or commit: nothing of it was kept.
inline constexpr int kSQLError = 6;
inline constexpr int kUnknownOperation = 7;
inline constexpr int kOverflow = 11;
inline constexpr int kNotFound = 20;
// A request past one of an account's bounds: nothing of it was kept.
inline constexpr int kLimitReached = 30;
// What the request would take is another account's.
inline constexpr int kAlreadyExists = 36;
// A sign-in refused for too many connections; the client stops
// reconnecting on it.
inline constexpr int kTooManyConnections = 69;

// A big-endian cursor over one message; any read past the end clears ok.
class Reader {
 public:
  explicit Reader(const std::string& bytes) : mBytes(bytes) {}
  bool ok() const { return mOk; }
  std::size_t Remaining() const { return mBytes.size() - mAt; }
  // Everything not read yet; the cursor moves to the end.
  std::string Rest() {
    std::string rest = mBytes.substr(mAt);
    mAt = mBytes.size();
    return rest;
  }
  std::uint64_t Uint(std::size_t width) {
    if (Remaining() < width) {
      mOk = false;
      mAt = mBytes.size();
      return 0;
    }
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < width; ++i) value = value << 8 | static_cast<unsigned char>(mBytes[mAt++]);
    return value;
  }
  std::string Text(std::size_t prefix) {
    const std::size_t n = static_cast<std::size_t>(Uint(prefix));
    if (!mOk || Remaining() < n) {
      mOk = false;
      mAt = mBytes.size();
      return std::string();
    }
    std::string text = mBytes.substr(mAt, n);
    mAt += n;
    return text;
  }
  // A text up to its 0 byte, which must be there.
  std::string Terminated() {
    const std::size_t end = mBytes.find('\0', mAt);
    if (end == std::string::npos) {
      mOk = false;
      mAt = mBytes.size();
      return std::string();
    }
    std::string text = mBytes.substr(mAt, end - mAt);
    mAt = end + 1;
    return text;
  }

 private:
  const std::string& mBytes;
  std::size_t mAt = 0;
  bool mOk = true;
};

// One message, the channel letter first.
class Writer {
 public:
  explicit Writer(char letter) { bytes += letter; }
  Writer& Uint(std::uint64_t value, int width) {
    for (int i = width - 1; i >= 0; --i) bytes += static_cast<char>((value >> (8 * i)) & 0xFF);
    return *this;
  }
  Writer& Text1L(const std::string& text) {
    const std::string cut = text.substr(0, 255);
    Uint(cut.size(), 1);
    bytes += cut;
    return *this;
  }
  Writer& Text2L(const std::string& text) {
    const std::string cut = text.substr(0, 65535);
    Uint(cut.size(), 2);
    bytes += cut;
    return *this;
  }
  Writer& Terminated(const std::string& text) {
    bytes += text;
    bytes += '\0';
    return *this;
  }
  Writer& Bytes(const std::string& more) {
    bytes += more;
    return *this;
  }
  std::string bytes;
};

}  // namespace LocalServer
