/*
 * Gives the host interface's default behaviour: an output stream that drops what is written, a
 * clock built from the engine uptime less an offset, and a cached score separator. It also keeps a
 * registry of component services keyed by their type name, and formats scores as grouped digit
 * text.
 */
#include "vornix/VXInterface.h"

#include "jy/base/Fatal.h"
#include "jy/core/Time.h"
#include "vornix/VXEngine.h"

VXInterface* VXInterface::m_Instance = nullptr;

VXComponentInterface::~VXComponentInterface() = default;

void VXInterface::DestroyInterface() {
  // Deleting null does nothing, so this may run when no instance exists; clearing the pointer lets
  // CreateInterface make a new one.
  delete m_Instance;
  m_Instance = nullptr;
}

VXInterface::VXInterface() = default;
VXInterface::~VXInterface() = default;

void VXInterface::close() {}

// Reports every byte as written, so callers see no short write.
std::int32_t VXInterface::writeRaw(const void*, std::int32_t count) { return count; }

void VXInterface::writeSafe(const void* data, std::int32_t count) { writeRaw(data, count); }

std::int32_t VXInterface::position() { return 0; }

void VXInterface::Initialize() {}

void VXInterface::ResetTime() { mTimeOffset = 0.0f; }

// Grows the offset by the current reading minus t, so the next GetTime returns t; for example,
// uptime 100 with offset 0 and SetTime(40) gives offset 60 and a reading of 40.
void VXInterface::SetTime(float t) { mTimeOffset += GetTime() - t; }

float VXInterface::GetTime() {
  return static_cast<float>(Jy::BigTime::uptime().toSeconds() - static_cast<double>(mTimeOffset));
}

std::int32_t VXInterface::GetControlMethod() { return 2; }

bool VXInterface::IsLocalizationEnabled() { return true; }

bool VXInterface::IsFreeViewEnabled() { return true; }

void VXInterface::RegisterString(const Jy::PureString& section, const Jy::PureString& key) {
  GetString(section, key, false);
}

void VXInterface::RegisterStringU16(const Jy::PureString& section, const Jy::PureUcs2& key) {
  GetStringU16(section, key, false);
}

std::uint16_t VXInterface::GetScoreSeparatorChar() {
  // Zero marks the value as not yet looked up. Every lookup stores a nonzero unit, so the text is
  // asked once.
  if (mSeparator == 0) {
    const VXUcs2 text = GetString(Jy::PureString("", 0), Jy::PureString("Score_Separator_Char"), false);
    // A 0 unit would end the score text early; it counts as no separator.
    mSeparator = text.length == 1 && text.data[0] != 0 ? text.data[0] : std::uint16_t{','};
  }
  return mSeparator;
}

void VXInterface::OnPlayerChange(std::int32_t) {}

void VXInterface::RegisterComponentInterface(VXComponentInterface* service) {
  if (service == nullptr) return;
  mComponentInterfaces.Replace(service->GetComponentInterfaceType(), service);
}

void VXInterface::UnregisterComponentInterface(VXComponentInterface* service) {
  if (service == nullptr) return;
  const std::int32_t index = mComponentInterfaces.Find(service->GetComponentInterfaceType());
  // Removes only an entry still holding this very service.
  if (index >= 0 && mComponentInterfaces.At(index).value == service) mComponentInterfaces.RemoveAt(index);
}

VXComponentInterface* VXInterface::GetComponentInterface(const VXStr& name) {
  const std::int32_t index = mComponentInterfaces.Find(name);
  return index >= 0 ? mComponentInterfaces.At(index).value : nullptr;
}

VXUcs2 Point2Str(VXEngine* engine, std::uint64_t score, bool millions) {
  VXInterface* host = VXInterface::m_Instance;
  if (host == nullptr) JY_FATAL("Point2Str: no host interface");

  VXUcs2 word;
  std::uint64_t number = score;
  // Only nonzero exact multiples of a million take the word; 3000000 becomes the number 3 and the
  // "Million_s" text.
  if (score != 0 && millions && score % 1000000 == 0) {
    const bool localised = engine == nullptr || engine->GetLocalizationFlag();
    const bool english = !(localised && host->IsLocalizationEnabled());
    const Jy::PureString key(score == 1000000 ? "Million" : "Million_s");
    word = host->GetString(Jy::PureString("Point2Str"), key, english);
    number = score / 1000000;
  }

  // At most 20 digits and 6 separators.
  std::uint16_t digits[32];
  std::int32_t n = 0;
  const std::uint16_t separator = host->GetScoreSeparatorChar();
  std::int32_t inGroup = 0;
  // Digits are collected lowest first, with a separator put before every fourth one. 1234567
  // collects "765,432,1", and the do-while still writes "0" for zero.
  do {
    if (inGroup == 3) {
      digits[n++] = separator;
      inGroup = 0;
    }
    digits[n++] = static_cast<std::uint16_t>('0' + number % 10);
    number /= 10;
    ++inGroup;
  } while (number != 0);

  const std::int32_t wordLength = word.length;
  // The total counts the digits, plus one blank and the word when there is a word.
  const std::uint32_t total = static_cast<std::uint32_t>(n + (wordLength > 0 ? 1 + wordLength : 0));
  VXUcs2 result;
  std::uint16_t* out = result.GetBuffer(total);
  // Copies the digits in reverse to put the highest first.
  for (std::int32_t i = 0; i < n; ++i) out[i] = digits[n - 1 - i];
  if (wordLength > 0) {
    out[n] = ' ';
    for (std::int32_t i = 0; i < wordLength; ++i) out[n + 1 + i] = word.data[i];
  }
  return result;
}

VXUcs2 SignedPoint2Str(VXEngine* engine, std::int64_t score, bool millions) {
  if (score >= 0) return Point2Str(engine, static_cast<std::uint64_t>(score), millions);
  // The magnitude of the most negative score still fits the unsigned form.
  const VXUcs2 magnitude = Point2Str(engine, 0 - static_cast<std::uint64_t>(score), millions);
  VXUcs2 text;
  // One extra unit for the leading '-'; -1234 becomes "-1,234".
  std::uint16_t* out = text.GetBuffer(static_cast<std::uint32_t>(magnitude.length) + 1);
  out[0] = '-';
  for (std::int32_t i = 0; i < magnitude.length; ++i) out[i + 1] = magnitude.data[i];
  return text;
}
