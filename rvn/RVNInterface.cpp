/*
 * Answers the table-scripting framework's requests for texts and input settings. A lookup by key
 * tries the current-language table first, then the English table, then falls back to the key
 * itself. A UTF-16 key is first converted by KeyToUtf8 into a UTF-8 stack buffer and then follows
 * the 8-bit path. A text found in a table is returned through copyOf rather than as the table
 * entry itself.
 */
#include "rvn/RVNInterface.h"

#include "jy/core/Utf8Util.h"
#include "rvn/balls/LauncherBase.h"
#include "shell/Applet.h"
#include "shell/StringTable.h"
#include "table/Controller.h"

namespace {

// Builds a new VXUcs2 from the table entry's units and length, so the caller holds its own text
// rather than the table's entry.
VXUcs2 copyOf(const Jy::PureUcs2& text) {
  VXUcs2 result;
  result.Set(text.data, static_cast<std::uint32_t>(text.length));
  return result;
}

// UTF-16 surrogate ranges: a high unit in D800..DBFF followed by a low unit in DC00..DFFF forms
// one character.
bool isHighSurrogate(std::uint16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool isLowSurrogate(std::uint16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

}  // namespace

RVNInterface::RVNInterface() { controller.launchPending = &LauncherBase::IsLaunchPending; }

std::int32_t RVNInterface::GetControlMethod() { return controller.activeNode->gamepadReady; }

bool RVNInterface::IsLocalizationEnabled() { return gApplet.IsEFIGS(); }

bool RVNInterface::IsFreeViewEnabled() { return true; }

VXUcs2 RVNInterface::GetString(const Jy::PureString& section, const Jy::PureString& key, bool english) {
  if (english) return GetEngString(section, key);
  // An empty or negative-length key is answered with the empty text before any table is searched.
  if (key.length <= 0) return VXUcs2();
  const std::int32_t index = tableStringTable.getIndex(key);
  // A negative index means the key is absent from the current-language table, so the English
  // lookup decides.
  if (index >= 0) return copyOf(tableStringTable.getData(index));
  return GetEngString(section, key);
}

VXUcs2 RVNInterface::GetEngString(const Jy::PureString&, const Jy::PureString& key) {
  if (key.length <= 0) return VXUcs2();
  const std::int32_t index = tableStringTable_eng.getIndex(key);
  if (index >= 0) return copyOf(tableStringTable_eng.getData(index));
  // No English entry: the key itself becomes the text, so a missing key shows as its own name.
  VXUcs2 result;
  result.Set(key.data, static_cast<std::uint32_t>(key.length));
  return result;
}

std::int32_t RVNInterface::KeyToUtf8(const Jy::PureUcs2& key, char* out) {
  auto* bytes = reinterpret_cast<std::uint8_t*>(out);
  std::int32_t written = 0;
  for (std::int32_t i = 0; i < key.length; ++i) {
    const std::uint16_t unit = key.data[i];
    // A pair is two units but one character: both halves fit or neither goes.
    const bool pair = isHighSurrogate(unit) && i + 1 < key.length && isLowSurrogate(key.data[i + 1]);
    const std::int32_t count = pair ? 2 : 1;
    const std::int32_t size = Jy::Utf8Util::encodedSize(key.data + i, count);
    // Stops at the first character that does not fit rather than skipping it, so the result is
    // always a prefix cut on a character boundary. Example: with 1022 bytes written, a pair
    // needing 4 bytes ends the loop and 1022 is returned.
    if (size > kMaxKeyBytes - written) break;
    Jy::Utf8Util::encode(key.data + i, count, bytes + written, kMaxKeyBytes - written);
    written += size;
    // Steps past the low half of a pair that was encoded together with its high half.
    i += count - 1;
  }
  return written;
}

VXUcs2 RVNInterface::GetStringU16(const Jy::PureString& section, const Jy::PureUcs2& key, bool english) {
  // The buffer is not terminated; only the n bytes written are passed on as the key.
  char utf8[kMaxKeyBytes];
  const std::int32_t n = KeyToUtf8(key, utf8);
  return GetString(section, Jy::PureString(utf8, n), english);
}

VXUcs2 RVNInterface::GetEngStringU16(const Jy::PureString& section, const Jy::PureUcs2& key) {
  char utf8[kMaxKeyBytes];
  const std::int32_t n = KeyToUtf8(key, utf8);
  return GetEngString(section, Jy::PureString(utf8, n));
}

void RVNInterface::OnPlayerChange(std::int32_t) {}
