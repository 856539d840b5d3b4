/*
 * Builds number and lookup texts for the interface. GroupedNumber splits a value into groups from
 * the right. It writes the highest group unpadded and the others zero-padded, joined by a
 * separator, into a fixed array that stops silently at capacity, then copies the result into a
 * BufferedUcs2. getScoreString and getUserIDString drive it with groups of 1000 and 10000. The
 * limit and penalty helpers find a string-table key by linear search and resolve it through
 * StringTable::sInstance, falling back to a local empty table. The separator texts are globals
 * built from ASCII during static initialization.
 */
#include "shell/CommonHelpers.h"

#include "shell/DisplayManager.h"
#include "shell/PlatformHelpers.h"
#include "shell/StringTable.h"

namespace {

Jy::EmbeddedUcs2<8> inlineText(const char* ascii) {
  Jy::EmbeddedUcs2<8> text;
  text.setAsUtf8(ascii, static_cast<std::int32_t>(std::strlen(ascii)));
  return text;
}

// Digits grouped from the right: `groupDigits` digits per group, the
// separator between groups, the highest group without leading zeros.
class GroupedNumber {
 public:
  GroupedNumber(std::uint64_t value, std::uint64_t groupSize, std::int32_t groupDigits,
                const Jy::PureUcs2& separator) {
    // Highest group first: find the groups from the right, then write them out.
    std::uint64_t groups[20];
    // Twenty groups are enough: a 64-bit value has at most 20 decimal digits and every group takes
    // at least one.
    std::int32_t count = 0;
    do {
      groups[count++] = value % groupSize;
      value /= groupSize;
    } while (value != 0);
    for (std::int32_t g = count - 1; g >= 0; --g) {
      // Only the highest group is unpadded: 1002003 with groupSize 1000 gives groups 3, 2, 1,
      // written as "1", "002", "003".
      appendDigits(groups[g], g == count - 1 ? 1 : groupDigits);
      if (g > 0) append(separator);
    }
  }

  void append(const Jy::PureUcs2& text) {
    for (std::int32_t i = 0; i < text.length && length_ < kCapacity; ++i) units_[length_++] = text.data[i];
  }
  void appendUnit(std::uint16_t unit) {
    if (length_ < kCapacity) units_[length_++] = unit;
  }
  void prependMinus() {
    if (length_ >= kCapacity) return;
    // Shifts every unit one place right to make room at index 0; at full capacity the sign is left
    // out.
    for (std::int32_t i = length_; i > 0; --i) units_[i] = units_[i - 1];
    units_[0] = '-';
    ++length_;
  }
  void writeTo(BufferedUcs2& out) const { out.set(units_, length_); }

 private:
  // At least minimumDigits digits, zeros in front.
  void appendDigits(std::uint64_t value, std::int32_t minimumDigits) {
    char digits[20];
    std::int32_t n = 0;
    do {
      digits[n++] = static_cast<char>('0' + value % 10);
      value /= 10;
    } while (value != 0);
    while (n < minimumDigits) digits[n++] = '0';
    while (n > 0) appendUnit(static_cast<std::uint16_t>(digits[--n]));
  }

  // Twenty digits, six separators and a measure word, with room to spare.
  static constexpr std::int32_t kCapacity = 128;
  std::uint16_t units_[kCapacity];
  std::int32_t length_ = 0;
};

struct KeyedValue {
  std::int32_t value;
  const char* key;
};

constexpr KeyedValue kScoreLimits[] = {
    {1000000, "MPHOSTLIST_SL_1M"},   {5000000, "MPHOSTLIST_SL_5M"},   {10000000, "MPHOSTLIST_SL_10M"},
    {25000000, "MPHOSTLIST_SL_25M"}, {50000000, "MPHOSTLIST_SL_50M"}, {100000000, "MPHOSTLIST_SL_100M"},
    {-60, "MPHOSTLIST_TL_1MIN"},     {-300, "MPHOSTLIST_TL_5MIN"},    {-600, "MPHOSTLIST_TL_10MIN"},
};

constexpr KeyedValue kPenalties[] = {
    {0, "MPHOSTLIST_P_0"},   {5, "MPHOSTLIST_P_5"},   {10, "MPHOSTLIST_P_10"},
    {25, "MPHOSTLIST_P_25"}, {50, "MPHOSTLIST_P_50"}, {100, "MPHOSTLIST_P_100"},
};

template <std::size_t N>
const char* keyOf(const KeyedValue (&table)[N], std::int32_t value) {
  // The first entry with the value wins; no match gives null, which textOfKey turns into the
  // table's empty text.
  for (const KeyedValue& entry : table) {
    if (entry.value == value) return entry.key;
  }
  return nullptr;
}

const Jy::Ucs2& textOfKey(const char* key) {
  // Lets lookups made before the GUI table exists still return a reference that outlives the call.
  static const StringTable noTable;
  const StringTable* table = StringTable::sInstance != nullptr ? StringTable::sInstance : &noTable;
  if (key == nullptr) return table->getEmptyText();
  return table->getData(Jy::PureString(key));
}

}  // namespace

Jy::EmbeddedUcs2<8> thousandsSeparator = inlineText(",");
Jy::EmbeddedUcs2<8> decimalPoint = inlineText(".");
Jy::EmbeddedUcs2<8> millionMeasureText = inlineText("M");

void getScoreString(std::int64_t score, BufferedUcs2& out, std::int64_t abbreviationThreshold) {
  const bool negative = score < 0;
  // The magnitude of the smallest score does not fit a signed value.
  const std::uint64_t magnitude =
      negative ? std::uint64_t{0} - static_cast<std::uint64_t>(score) : static_cast<std::uint64_t>(score);
  // A negative score is below any nonnegative threshold, so it is written in full.
  const bool abbreviate = score >= abbreviationThreshold;
  // Abbreviation drops the remainder: 2,500,000 at a threshold of 1,000,000 writes "2M".
  GroupedNumber text(abbreviate ? magnitude / 1000000 : magnitude, 1000, 3, thousandsSeparator.view());
  if (abbreviate) text.append(millionMeasureText.view());
  if (negative) text.prependMinus();
  text.writeTo(out);
}

void getUserIDString(std::uint64_t id, BufferedUcs2& out) {
  static const std::uint16_t kDash[] = {'-'};
  // Groups of four digits: 100000000 gives groups 0, 0, 1 and the text "1-0000-0000".
  GroupedNumber(id, 10000, 4, Jy::PureUcs2(kDash, 1)).writeTo(out);
}

const char* scoreLimitKey(std::int32_t limit) { return keyOf(kScoreLimits, limit); }

const char* penaltyKey(std::int32_t penalty) { return keyOf(kPenalties, penalty); }

const Jy::Ucs2& getScoreLimitString(std::int32_t limit) { return textOfKey(scoreLimitKey(limit)); }

const Jy::Ucs2& getPenaltyString(std::int32_t penalty) { return textOfKey(penaltyKey(penalty)); }

bool openLink(const Jy::PureString& url) { return openURL(url); }

bool isSuperscoreLB(std::int32_t leaderboardId) { return leaderboardId == 978836; }

bool iphoneXMode() { return false; }

// Width and height are read from displayManager when the viewport is built; a zero height gives an
// aspect of 0 instead of a division by zero.
sViewportDefinition::sViewportDefinition()
    : width(displayManager.mWidth),
      height(displayManager.mHeight),
      aspect(displayManager.mHeight != 0
                 ? static_cast<float>(displayManager.mWidth) / static_cast<float>(displayManager.mHeight)
                 : 0.0f) {}
