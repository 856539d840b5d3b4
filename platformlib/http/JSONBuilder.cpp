#include "platformlib/http/JSONBuilder.h"

#include <cstring>

#include "jy/core/Format.h"
#include "jy/core/OutputStream.h"

namespace PlatformLib {

namespace {

// Room kept at the end of the text for "\n}" and the 0 byte after it.
constexpr std::int32_t kCloseRoom = 3;

}  // namespace

// Writes text into the builder's buffer up to a limit, escaping it as a JSON
// string body. Once a piece does not fit, everything after it is dropped, so
// a cut never splits an escape or leaves later text after a gap.
class JSONEscapeStream final : public Jy::OutputStream {
 public:
  JSONEscapeStream(char* text, std::int32_t& length, std::int32_t limit)
      : mText(text), mLength(length), mLimit(limit) {}

  void close() override {}
  std::int32_t writeRaw(const void* data, std::int32_t count) override {
    writeSafe(data, count);
    return count;
  }
  std::int32_t position() override { return mLength; }

  void writeSafe(const void* data, std::int32_t count) override {
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (std::int32_t i = 0; i < count && !mFull; ++i) Put(bytes[i]);
  }

  bool IsFull() const { return mFull; }

 private:
  void Put(unsigned char c) {
    char escaped[7];
    std::int32_t n = 0;
    switch (c) {
      case '"':
        escaped[n++] = '\\';
        escaped[n++] = '"';
        break;
      case '\\':
        escaped[n++] = '\\';
        escaped[n++] = '\\';
        break;
      case '\n':
        escaped[n++] = '\\';
        escaped[n++] = 'n';
        break;
      case '\r':
        escaped[n++] = '\\';
        escaped[n++] = 'r';
        break;
      case '\t':
        escaped[n++] = '\\';
        escaped[n++] = 't';
        break;
      case '\b':
        escaped[n++] = '\\';
        escaped[n++] = 'b';
        break;
      case '\f':
        escaped[n++] = '\\';
        escaped[n++] = 'f';
        break;
      default:
        if (c < 0x20 || c == 0x7F) {
          static const char kHex[] = "0123456789abcdef";
          escaped[n++] = '\\';
          escaped[n++] = 'u';
          escaped[n++] = '0';
          escaped[n++] = '0';
          escaped[n++] = kHex[c >> 4];
          escaped[n++] = kHex[c & 15];
        } else {
          escaped[n++] = static_cast<char>(c);
        }
    }
    if (mLength + n > mLimit) {
      mFull = true;
      return;
    }
    std::memcpy(mText + mLength, escaped, static_cast<std::size_t>(n));
    mLength += n;
  }

  char* mText;
  std::int32_t& mLength;
  std::int32_t mLimit;
  bool mFull = false;
};

JSONBuilder::JSONBuilder() : mLength(1), mText{}, mCount(0), mClosed(false) { mText[0] = '{'; }

void JSONBuilder::AddValue(const Jy::PureString& name, const Jy::FormatParameter& value) {
  if (mClosed) {
    mLength -= 2;
    mClosed = false;
  }
  const std::int32_t limit = kCapacity - kCloseRoom;
  const std::int32_t start = mLength;
  // Separator, line start and the name with its quotes and colon must all
  // fit, with room for the value's closing quote; otherwise the pair is left
  // out as a whole.
  auto putRaw = [&](const char* s, std::int32_t end) {
    const auto n = static_cast<std::int32_t>(std::strlen(s));
    if (mLength + n > end) return false;
    std::memcpy(mText + mLength, s, static_cast<std::size_t>(n));
    mLength += n;
    return true;
  };
  // The value's closing quote always has its byte: everything before it
  // ends one byte short of the limit.
  bool fits = (mCount == 0 || putRaw(",", limit - 1)) && putRaw("\n\t\"", limit - 1);
  if (fits) {
    JSONEscapeStream nameStream(mText, mLength, limit - 4);
    nameStream.writeSafe(name.data, name.length);
    fits = !nameStream.IsFull() && putRaw("\":\"", limit - 1);
  }
  if (!fits) {
    mLength = start;
    return;
  }
  JSONEscapeStream valueStream(mText, mLength, limit - 1);
  Jy::print(valueStream, Jy::PureString("%n"), 1, &value);
  putRaw("\"", limit);
  ++mCount;
}

Jy::PureString JSONBuilder::GetData() {
  if (!mClosed) {
    mText[mLength++] = '\n';
    mText[mLength++] = '}';
    mText[mLength] = '\0';
    mClosed = true;
  }
  return Jy::PureString(mText, mLength);
}

}  // namespace PlatformLib
