#pragma once

#include <cstddef>
#include <string>
#include <vector>

// The game protocol's packet frames, written independently of the client's
// code: a big-endian u16 length (message plus padding), one byte of padding
// count, the message and the padding, the whole frame a multiple of the
// block size. Plus the AES-128-ECB stream cipher of the AES connections.

namespace LocalServer {

// The largest message one frame carries (block size 1).
constexpr std::size_t kMaxFrameMessage = 65535;

std::string Frame(const std::string& message, int blockSize);

// Cuts frames out of a byte stream that arrives in any pieces.
class FrameDecoder {
 public:
  // Appends bytes and moves every complete frame's message to `out`. False
  // once a frame header is bad (padding over 15 or not below the length):
  // the stream cannot be followed after it.
  bool Feed(const std::string& bytes, std::vector<std::string>& out);
  bool IsBroken() const { return mBroken; }
  // Bytes of a frame not complete yet.
  std::size_t GetPendingCount() const { return mPending.size(); }

 private:
  std::string mPending;
  bool mBroken = false;
};

std::string EcbEncrypt(const std::string& bytes, const unsigned char* key);
std::string EcbDecrypt(const std::string& bytes, const unsigned char* key);

}  // namespace LocalServer
