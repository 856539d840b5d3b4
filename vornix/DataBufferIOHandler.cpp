#include "vornix/DataBufferIOHandler.h"

namespace {

bool isContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// How many bytes of a text a length byte can carry: all of them up to 255,
// else 255 less the start of a character cut by that limit. Text that is not
// UTF-8 there (more than three continuation bytes) is cut at 255.
std::uint32_t storableBytes(const Jy::PureString& text) {
  if (text.data == nullptr || text.length <= 0) return 0;
  constexpr std::int32_t kMax = DataBufferIOHandler::kMaxTextLength;
  if (text.length <= kMax) return static_cast<std::uint32_t>(text.length);
  for (std::int32_t cut = kMax; cut > kMax - 4; --cut) {
    if (!isContinuation(text.data[cut])) return static_cast<std::uint32_t>(cut);
  }
  return kMax;
}

// The same for UTF-16 units: a pair cut by the limit is left out whole.
std::uint32_t storableUnits(const Jy::PureUcs2& text) {
  if (text.data == nullptr || text.length <= 0) return 0;
  constexpr std::int32_t kMax = DataBufferIOHandler::kMaxTextLength;
  if (text.length <= kMax) return static_cast<std::uint32_t>(text.length);
  const std::uint16_t last = text.data[kMax - 1];
  const std::uint16_t next = text.data[kMax];
  const bool splitsPair = (last & 0xFC00) == 0xD800 && (next & 0xFC00) == 0xDC00;
  return splitsPair ? kMax - 1 : kMax;
}

}  // namespace

DataBufferIOHandler::DataBufferIOHandler(PlatformLib::DataBuffer* buffer, std::uint32_t byteOrder)
    : mView(buffer), mByteOrder(byteOrder) {
  PlatformLib::DataBuffer& view = mView.GetView();
  mData = view.GetData();
  mSize = mData != nullptr ? static_cast<std::uint32_t>(view.GetLength()) : 0;
}

DataBufferIOHandler DataBufferIOHandler::ForReading(const void* bytes, std::uint32_t n) {
  if (n > 0x7FFFFFFFu) n = 0x7FFFFFFFu;  // a buffer's length is a signed 32-bit count
  // The view is not owned and nothing writes through a reading cursor.
  PlatformLib::PPtr<PlatformLib::DataBuffer> view =
      PlatformLib::DataBuffer::Attach(const_cast<void*>(bytes), static_cast<std::int32_t>(n));
  return DataBufferIOHandler(view.Get());
}

bool DataBufferIOHandler::WriteRaw(const void* source, std::uint32_t n) {
  if (!Fits(n)) {
    mMissed = true;
    return false;
  }
  if (n > 0) std::memcpy(mData + mPosition, source, n);
  mPosition += n;
  return true;
}

bool DataBufferIOHandler::ReadRaw(void* target, std::uint32_t n) {
  if (!Fits(n)) {
    mShort = true;
    if (n > 0) std::memset(target, 0, n);
    return false;
  }
  if (n > 0) std::memcpy(target, mData + mPosition, n);
  mPosition += n;
  return true;
}

void DataBufferIOHandler::PutCounted(const void* units, std::uint32_t count, std::uint32_t unitBytes) {
  if (!Fits(1)) {
    mMissed = true;
    return;
  }
  WriteByte(static_cast<std::uint8_t>(count));
  // Written whole or not at all; the count byte stays either way.
  WriteRaw(units, count * unitBytes);
}

std::uint32_t DataBufferIOHandler::TakeCountedUnits(std::uint32_t unitBytes) {
  const std::uint32_t count = ReadByte();
  const std::uint32_t there = GetRemaining() / unitBytes;
  if (count > there) mShort = true;
  return count < there ? count : there;
}

void DataBufferIOHandler::Write_str(const Jy::PureString& text) {
  PutCounted(text.data, storableBytes(text), 1);
}

std::uint32_t DataBufferIOHandler::StoredTextBytes(const Jy::PureString& text) { return storableBytes(text); }

Jy::String DataBufferIOHandler::Read_str() {
  const std::uint32_t n = TakeCountedUnits(1);
  Jy::String text("");
  if (n > 0) {
    text.set(reinterpret_cast<const char*>(mData + mPosition), static_cast<std::int32_t>(n));
    mPosition += n;
  }
  return text;
}

void DataBufferIOHandler::Write_ucs2(const Jy::PureUcs2& text) {
  PutCounted(text.data, storableUnits(text), 2);
}

Jy::Ucs2 DataBufferIOHandler::Read_ucs2() {
  const std::uint32_t n = TakeCountedUnits(2);
  static const std::uint16_t kEmpty[1] = {0};
  Jy::Ucs2 text(Jy::PureUcs2(kEmpty, 0));
  if (n > 0) {
    text.allocate(static_cast<std::int32_t>(n));
    std::memcpy(text.writableData(), mData + mPosition, std::size_t{n} * 2);
    mPosition += n * 2;
  }
  return text;
}

void DataBufferIOHandler::Skip(std::int64_t n) {
  if (n <= 0 || mPosition >= mSize) return;
  mPosition = n >= std::int64_t{mSize - mPosition} ? mSize : mPosition + static_cast<std::uint32_t>(n);
}

DataBufferIOHandler DataBufferIOHandler::Sub(std::int64_t n) {
  const std::uint32_t start = mPosition < mSize ? mPosition : mSize;
  Skip(n);
  const std::uint32_t end = mPosition < mSize ? mPosition : mSize;
  DataBufferIOHandler part(*this);
  part.mView.Narrow(static_cast<std::int32_t>(start), static_cast<std::int32_t>(end - start));
  part.mData = part.mView.GetView().GetData();
  part.mSize = end - start;
  part.mPosition = 0;
  part.mShort = false;
  return part;
}
