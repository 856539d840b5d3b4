// The receive side of the encrypted socket stream on arbitrary bytes from the
// peer. The first input byte picks the receive limit and how the rest arrives:
// as raw cipher text, or as plain frames that the harness enciphers first, so
// the fuzzer can reach the length, complement and checksum checks.
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz/support/FuzzGuard.h"
#include "jy/core/Aes128.h"
#include "jy/core/Aes128CbcSocketStream.h"

namespace {

const unsigned char key[16] = {0x2B, 0x7E, 0x15, 0x16, 0x28, 0xAE, 0xD2, 0xA6,
                               0xAB, 0xF7, 0x15, 0x88, 0x09, 0xCF, 0x4F, 0x3C};

// CBC over whole blocks with the chain carried across the whole input, as a
// well-behaved peer would send it.
void encipher(std::vector<unsigned char>& bytes) {
  unsigned char schedule[Jy::aes128ScheduleSize];
  Jy::aes128CalculateCryptKey(key, schedule);
  unsigned char chain[16] = {};
  for (size_t at = 0; at + 16 <= bytes.size(); at += 16) {
    for (int i = 0; i < 16; ++i) bytes[at + static_cast<size_t>(i)] ^= chain[i];
    Jy::aes128CryptWithCryptKey(bytes.data() + at, schedule);
    std::memcpy(chain, bytes.data() + at, 16);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  JyFuzz::guard([&] {
    const unsigned mode = data[0];
    std::vector<unsigned char> wire(data + 1, data + size);
    if (mode & 1u) encipher(wire);
    const int limits[4] = {0, 16, 300, 8192};
    const int receiveLimit = limits[(mode >> 1) & 3u];
    const size_t piece = 1u + (mode >> 3) * 7u;  // 1 to 218 bytes per arrival

    int fds[2];
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, fds) != 0) return;
    fcntl(fds[0], F_SETFL, fcntl(fds[0], F_GETFL) | O_NONBLOCK);

    Jy::Aes128CbcSocketStream stream;
    Jy::aes128CalculateCryptKey(key, stream.cryptKey);
    Jy::aes128CalculateDecryptKey(key, stream.decryptKey);
    stream.initialize(fds[0], 64, receiveLimit);

    const unsigned char* message = nullptr;
    int length = 0;
    int result = Jy::Aes128CbcSocketStream::receiveWouldBlock;
    for (size_t at = 0; at < wire.size() && result <= Jy::Aes128CbcSocketStream::receiveWouldBlock;
         at += piece) {
      const size_t n = wire.size() - at < piece ? wire.size() - at : piece;
      if (write(fds[1], wire.data() + at, n) != static_cast<ssize_t>(n)) break;
      while ((result = stream.receive(message, length)) == Jy::Aes128CbcSocketStream::receiveDone) {
        if (length < 0 || length > receiveLimit) __builtin_trap();
        volatile unsigned char sink = 0;
        for (int i = 0; i < length; ++i) sink = sink ^ message[i];
      }
    }
    shutdown(fds[1], SHUT_WR);
    while ((result = stream.receive(message, length)) == Jy::Aes128CbcSocketStream::receiveDone) {
    }
    // Once the peer is gone the stream answers closed or bad frame, never more.
    if (result != Jy::Aes128CbcSocketStream::receiveClosed &&
        result != Jy::Aes128CbcSocketStream::receiveBadFrame) {
      __builtin_trap();
    }
    stream.destroy();
    close(fds[0]);
    close(fds[1]);
  });
  return 0;
}
