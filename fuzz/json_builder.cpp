// JSON builder under arbitrary names and values: the text must stay inside
// its buffer and remain one well-formed object of quoted pairs.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "fuzz/support/FuzzGuard.h"
#include "platformlib/http/JSONBuilder.h"

namespace {

// WellFormed accepts only text that opens with '{', ends with a newline then '}', and has its NUL
// at index n, so a length that is off by one either way fails. For "{\n}" with n = 3 the loop body
// never runs and the text passes. Between the braces it only tracks quoted strings.
bool WellFormed(const char* text, std::int32_t n) {
  if (n < 3 || text[0] != '{' || text[n - 2] != '\n' || text[n - 1] != '}' || text[n] != '\0') return false;
  bool inString = false;
  for (std::int32_t i = 1; i < n - 2; ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (inString) {
      // A backslash skips the byte after it, so an escaped quote does not end the string.
      if (c == '\\') {
        ++i;
      } else if (c == '"') {
        inString = false;
      } else if (c < 0x20) {
        return false;
      }
    } else if (c == '"') {
      inString = true;
    }
  }
  return !inString;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  JyFuzz::guard([&] {
    PlatformLib::JSONBuilder json;
    std::size_t at = 0;
    // Records: u8 kind, u16 name length, u16 value length, then the bytes.
    while (at + 5 <= size) {
      const std::uint8_t kind = data[at];
      // Lengths are little-endian: the bytes 0x05 0x01 give 261.
      const std::size_t nameLength = data[at + 1] | (data[at + 2] << 8);
      const std::size_t valueLength = data[at + 3] | (data[at + 4] << 8);
      at += 5;
      // A record may claim more bytes than remain. With 10 bytes left and a name length of 300,
      // the name takes 10 bytes and the value takes 0.
      const std::size_t nameTake = nameLength < size - at ? nameLength : size - at;
      const Jy::PureString name(reinterpret_cast<const char*>(data + at),
                                static_cast<std::int32_t>(nameTake));
      at += nameTake;
      const std::size_t valueTake = valueLength < size - at ? valueLength : size - at;
      const Jy::PureString value(reinterpret_cast<const char*>(data + at),
                                 static_cast<std::int32_t>(valueTake));
      at += valueTake;
      if (kind % 3 == 0) {
        json.AddValue(name, value);
      } else if (kind % 3 == 1) {
        // The number comes from the declared value length, not the bytes taken. A length of 0
        // gives -100000, 13 gives 2947 and 65535 gives 518971665.
        json.AddValue(name, static_cast<std::int64_t>(valueLength) * 7919 - 100000);
      } else {
        // This check runs between records, so every intermediate state must already read as a
        // closed object.
        const Jy::PureString text = json.GetData();
        if (!WellFormed(text.data, text.length)) std::abort();
      }
    }
    const Jy::PureString text = json.GetData();
    // The final text must also be shorter than kCapacity.
    if (text.length >= PlatformLib::JSONBuilder::kCapacity || !WellFormed(text.data, text.length))
      std::abort();
  });
  return 0;
}
