/*
 * Frame pads a message so that its 3-byte header and body fill whole blocks, FrameDecoder undoes
 * this across any chunk boundaries by keeping an unfinished frame in mPending, and Ecb runs
 * OpenSSL's AES-128-ECB without padding over a whole buffer.
 */
#include "tools/localserver/FrameCodec.h"

#include <openssl/evp.h>

namespace LocalServer {

std::string Frame(const std::string& message, int blockSize) {
  const std::size_t block = static_cast<std::size_t>(blockSize);
  // Rounds 3 plus the message up to whole blocks: a 10-byte message with block 16 makes 13,
  // rounded to 16, so length 13 and padding 3.
  const std::size_t whole = (3 + message.size() + block - 1) / block * block;
  const std::size_t length = whole - 3;
  const std::size_t padding = length - message.size();
  std::string frame;
  frame += static_cast<char>(length >> 8);
  frame += static_cast<char>(length & 0xFF);
  frame += static_cast<char>(padding);
  frame += message;
  frame.append(padding, '\x5A');
  return frame;
}

bool FrameDecoder::Feed(const std::string& bytes, std::vector<std::string>& out) {
  if (mBroken) return false;
  mPending += bytes;
  std::size_t at = 0;
  while (mPending.size() - at >= 3) {
    const auto* p = reinterpret_cast<const unsigned char*>(mPending.data() + at);
    const std::size_t length = (std::size_t{p[0]} << 8) | p[1];
    const std::size_t padding = p[2];
    // After a bad header the stream can no longer be split into frames, so the pending bytes are
    // dropped and every later Feed returns false.
    if (padding > 15 || padding >= length) {
      mBroken = true;
      mPending.clear();
      return false;
    }
    if (mPending.size() - at < 3 + length) break;
    out.push_back(mPending.substr(at + 3, length - padding));
    at += 3 + length;
  }
  // Consumed frames are erased once at the end, leaving only an incomplete frame's bytes.
  mPending.erase(0, at);
  return true;
}

static std::string Ecb(const std::string& bytes, const unsigned char* key, bool encrypt) {
  EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
  EVP_CipherInit_ex(context, EVP_aes_128_ecb(), nullptr, key, nullptr, encrypt ? 1 : 0);
  EVP_CIPHER_CTX_set_padding(context, 0);
  std::string out(bytes.size() + 16, '\0');
  int length = 0;
  EVP_CipherUpdate(context, reinterpret_cast<unsigned char*>(out.data()), &length,
                   reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
  EVP_CIPHER_CTX_free(context);
  // With padding off and no EVP_CipherFinal_ex call, only whole 16-byte blocks are written, and
  // the output is cut to that count.
  out.resize(static_cast<std::size_t>(length));
  return out;
}

std::string EcbEncrypt(const std::string& bytes, const unsigned char* key) { return Ecb(bytes, key, true); }
std::string EcbDecrypt(const std::string& bytes, const unsigned char* key) { return Ecb(bytes, key, false); }

}  // namespace LocalServer
