/*
 * Out-of-line parts of the byte-buffer kinds. Shared helpers turn a buffer into Base64 config text
 * and back, and feed a buffer's bytes to a hash. The data and write-buffer kinds build on these
 * helpers for config and data-source loads and for their binary form. In binary, a data field is
 * an i32 length followed by the bytes, with -1 for null. A write-buffer field is three i32s
 * (capacity, length, write position) followed by the bytes, with -1, -1, 0 for null; each Write
 * here matches its kind's GetValueSize in the header.
 */
#include "platformlib/records/ScalarProperties.h"

#include <algorithm>

namespace PlatformLib {

namespace RecordDetail {

Jy::String BytesToText(const DataBuffer* buffer) {
  if (buffer == nullptr) return Jy::String("NULL");
  if (buffer->GetLength() == 0) return Jy::String("");
  Jy::String text = Jy::getBase64Encoded(buffer->GetData(), buffer->GetLength(), 76);
  // An encoder that returns no text for bytes that exist is shown as "<ERROR>" rather than passing
  // for an empty buffer.
  if (text.length == 0) return Jy::String("<ERROR>");
  return text;
}

void SaveBytes(ConfigFile& file, const Jy::PureString& name, const DataBuffer* buffer) {
  if (buffer == nullptr) {
    file.AddValue(name, "<NULL>");
    return;
  }
  // No bytes encode to the null text, which the file writes as NULL.
  if (buffer->GetLength() == 0) {
    file.AddValue(name, Jy::PureString());
    return;
  }
  file.AddValue(name, BytesToText(buffer));
}

bool DecodeBytes(const Jy::PureString& text, bool& null, Jy::DynamicArray<std::uint8_t>& bytes) {
  // Both outputs are reset first, so a failed decode leaves no bytes or null flag from an earlier
  // call.
  null = false;
  bytes.destroy();
  if (text == "<NULL>") {
    null = true;
    return true;
  }
  const std::int32_t length = Jy::egetBase64DecodedLength(text);
  if (length < 0) return false;
  if (length == 0) return true;
  // Room is reserved for the announced length and the decoder writes straight into the items;
  // count is then set to the number of bytes it actually produced.
  bytes.reserve(length);
  const std::int32_t decoded = Jy::egetBase64Decoded(bytes.items, length, text);
  if (decoded < 0) return false;
  bytes.count = decoded;
  return true;
}

void HashBytes(Hash& hash, const DataBuffer* buffer) {
  if (buffer == nullptr) {
    // A null buffer hashes one zero byte while an empty one adds nothing, so null and empty fields
    // hash differently.
    const std::uint8_t zero = 0;
    hash.Add(&zero, 1);
    return;
  }
  if (buffer->GetLength() > 0) hash.Add(buffer->GetData(), buffer->GetLength());
}

}  // namespace RecordDetail

// Data ------------------------------------------------------------------------------------

bool DataProperty::LoadValue(ConfigPosition position, Value& value) const {
  bool null = false;
  Jy::DynamicArray<std::uint8_t> bytes;
  if (!RecordDetail::DecodeBytes(position.GetValue(), null, bytes)) return false;
  if (null) {
    value = Value();
    return true;
  }
  // The decoded bytes are copied into a new buffer of exactly that size, since the decoded array
  // is local to this call.
  PPtr<DataBuffer> buffer(new DataBuffer(bytes.count));
  if (bytes.count > 0) std::memcpy(buffer->GetData(), bytes.items, static_cast<std::size_t>(bytes.count));
  value = buffer;
  return true;
}

bool DataProperty::LoadValueFromDataSource(DataSource* source, const Jy::PureString& name,
                                           Value& value) const {
  const Jy::PureString text = source->GetValue(name);
  // Data-source text is taken as raw bytes, not Base64; a null data pointer is swapped for an
  // empty literal so Copy always gets a valid address.
  value = DataBuffer::Copy(text.data != nullptr ? text.data : "", text.length);
  return true;
}

void DataProperty::WriteValue(WriteBuffer& buffer, const Value& value) const {
  if (value.IsNull()) {
    buffer.WriteInt32(-1);
    return;
  }
  buffer.WriteInt32(value->GetLength());
  buffer.Write(*value);
}

bool DataProperty::ReadValue(ReadBuffer& buffer, Value& value) const {
  if (buffer.GetRemaining() < 4) return false;
  const std::int32_t length = buffer.ReadInt32();
  // The length is checked against the bytes that are there before anything
  // is allocated.
  if (buffer.GetRemaining() < length) return false;
  // A negative length, as written for null, gives a null value; it passes the check above because
  // any remaining count is at least that.
  if (length < 0) {
    value = Value();
    return true;
  }
  value = buffer.Read(length);
  return true;
}

bool StaticDataProperty::ReadValue(ReadBuffer& buffer, Value& value) const {
  if (buffer.GetRemaining() < 4) return false;
  const std::int32_t length = buffer.ReadInt32();
  // Unlike DataProperty, a negative length fails here, so this kind never reads back a null.
  if (length < 0 || buffer.GetRemaining() < length) return false;
  const std::int32_t position = buffer.GetPosition();
  // The value points into the read buffer's own storage, so that buffer must outlive the field;
  // the position is then moved past the bytes by hand.
  value = DataBuffer::Attach(const_cast<std::uint8_t*>(buffer.GetData()) + position, length);
  // A null result from Attach is replaced by an empty buffer, which keeps the value non-null.
  if (value.IsNull()) value = new DataBuffer(0);
  buffer.SetPosition(position + length);
  return true;
}

// Write buffers ------------------------------------------------------------------------------

bool WriteBufferProperty::LoadValue(ConfigPosition position, Value& value) const {
  bool null = false;
  Jy::DynamicArray<std::uint8_t> bytes;
  if (!RecordDetail::DecodeBytes(position.GetValue(), null, bytes)) return false;
  if (null) {
    value = Value();
    return true;
  }
  PPtr<WriteBuffer> buffer(new WriteBuffer(bytes.count));
  buffer->Write(bytes.items, bytes.count);
  value = buffer;
  return true;
}

bool WriteBufferProperty::LoadValueFromDataSource(DataSource* source, const Jy::PureString& name,
                                                  Value& value) const {
  const Jy::PureString text = source->GetValue(name);
  value = WriteBuffer::Copy(text.data != nullptr ? text.data : "", text.length);
  return true;
}

void WriteBufferProperty::WriteValue(WriteBuffer& buffer, const Value& value) const {
  if (value.IsNull()) {
    buffer.WriteInt32(-1);
    buffer.WriteInt32(-1);
    buffer.WriteInt32(0);
    return;
  }
  buffer.WriteInt32(value->GetMaxLength());
  buffer.WriteInt32(value->GetLength());
  buffer.WriteInt32(value->GetWritePosition());
  // The contents go out through the DataBuffer overload of Write, which writes the stored bytes.
  buffer.Write(*static_cast<const DataBuffer*>(value.Get()));
}

bool WriteBufferProperty::ReadValue(ReadBuffer& buffer, Value& value) const {
  if (buffer.GetRemaining() < 12) return false;
  const std::int32_t capacity = buffer.ReadInt32();
  const std::int32_t length = buffer.ReadInt32();
  const std::int32_t position = buffer.ReadInt32();
  if (buffer.GetRemaining() < length) return false;
  // A null header (-1, -1, 0) has a capacity below zero, so it reads back as null.
  if (capacity < 0) {
    value = Value();
    return true;
  }
  // Never written by the writer: a negative length or write position, or a
  // position beyond the storage, cannot make a sound buffer.
  if (length < 0 || position < 0) return false;
  // The stored capacity comes back: an open buffer keeps its room for the
  // events still to come. Only up to the largest packet, so a forged
  // capacity cannot ask for gigabytes; the write position is kept inside
  // that storage for the same reason.
  const std::int32_t storage = std::max(length, std::min(capacity, kMaxCapacity));
  // Example: capacity 1000000, length 10, position 5 gives storage max(10, min(1000000, 65536)) =
  // 65536 and write position 5. Capacity 4 with length 10 gives storage 10, so the bytes always
  // fit.
  PPtr<WriteBuffer> result(new WriteBuffer(storage));
  if (length > 0) result->Write(buffer.GetData() + buffer.GetPosition(), length);
  result->SetWritePosition(std::min(position, storage));
  // The read position is advanced by hand past the bytes copied from it.
  buffer.SetPosition(buffer.GetPosition() + length);
  value = result;
  return true;
}

}  // namespace PlatformLib
