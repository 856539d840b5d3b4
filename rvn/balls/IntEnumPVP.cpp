/*
 * Stores an int property as a single signed byte. Parsed, saved and loaded values all pass through
 * int8, so only -128 to 127 survive and a value of 200 comes back as -56.
 */
#include "rvn/balls/IntEnumPVP.h"

#include "vornix/DataBufferIOHandler.h"
#include "vornix/VXStreamReader.h"

void VXIntEnumPVP::ParseStream(VXEngine*, VXStreamReader& reader, std::int32_t& value) {
  std::uint8_t byte = 0;
  // When the stream holds no byte, m_InvalidValue is used instead.
  value = reader.Read(byte) ? static_cast<std::int8_t>(byte) : m_InvalidValue;
}

void VXIntEnumPVP::SaveTyped(DataBufferIOHandler& handler, const std::int32_t& value, std::uint32_t) {
  handler.WriteByte(static_cast<std::uint8_t>(value));
}

void VXIntEnumPVP::LoadTyped(VXEngine*, DataBufferIOHandler& handler, std::int32_t& value, std::uint32_t) {
  value = static_cast<std::int8_t>(handler.ReadByte());
}

std::int32_t VXIntEnumPVP::CompareValues(const std::int32_t& a, const std::int32_t& b) {
  return static_cast<std::int32_t>(static_cast<std::int64_t>(b) - a);
}
