/*
 * Implements the run-time side of server-tunable parameters: registration with the telemetry
 * registry, caching of configuration texts, the seeded pseudo-random draws behind the random
 * forms, per-type parsing and byte encoding, and splitting of configuration texts. A configuration
 * reaches a parameter through UpdateConfigCache, which stores it only when both the version and
 * the text are new. The template then splits the stored text with GameServerConfigText and, for a
 * random form, draws through GetPseudoRandomF or GetPseudoRandomI. Each draw builds a new
 * generator from DrawSeed. The seed is read through a replaceable function pointer that defaults
 * to the connection's parameter seed.
 */
#include "telemetry/GameServerParameter.h"

#include <bit>
#include <charconv>
#include <cmath>

#include "online/GameServer.h"
#include "platformlib/core/Random64.h"
#include "platformlib/core/Utilities.h"
#include "platformlib/io/Hash.h"
#include "telemetry/GameServerTelemetry.h"

namespace PlatformLib {

namespace {

// The default seed source asks the game server's connection on every call, so a seed that arrives
// later is used by the next draw.
std::uint32_t ConnectionSeed() { return GameServer::Get()->GetConnection().GetParameterSeed(); }

// Every draw reads the seed through this pointer; SetSeedSource swaps it and never leaves it null.
GameServerParameterBase::SeedSource gSeedSource = &ConnectionSeed;

// SHA-256 over the name's bytes, then the seed's four bytes (least
// significant first); its first word is the generator's low half, the second
// its high half: one generator per (name, seed).
std::uint64_t DrawSeed(const Jy::PureString& name, std::uint32_t seed) {
  Hash hash;
  // A null or empty name adds nothing, so only the seed bytes feed the hash.
  if (name.data != nullptr && name.length > 0) hash.Add(name.data, name.length);
  // The seed is written byte by byte so the digest does not depend on the machine's byte order:
  // seed 0x01020304 goes in as 04 03 02 01.
  const std::uint8_t bytes[4] = {static_cast<std::uint8_t>(seed), static_cast<std::uint8_t>(seed >> 8),
                                 static_cast<std::uint8_t>(seed >> 16),
                                 static_cast<std::uint8_t>(seed >> 24)};
  hash.Add(bytes, 4);
  const std::uint32_t* words = hash.GetDigest();
  return static_cast<std::uint64_t>(words[0]) | static_cast<std::uint64_t>(words[1]) << 32;
}

// Any number the server sends, held within the draw limits.
std::int32_t ClampCount(std::int64_t count) {
  // Example: 0 or a negative count becomes 1 and 5000 becomes 1000, so Average always divides by
  // at least 1.
  if (count < GameServerParameterBase::kMinDrawCount) return GameServerParameterBase::kMinDrawCount;
  if (count > GameServerParameterBase::kMaxDrawCount) return GameServerParameterBase::kMaxDrawCount;
  return static_cast<std::int32_t>(count);
}

// The average of count draws in [min, max).
double Average(const Jy::PureString& name, double min, double max, std::int64_t wanted) {
  const std::int32_t count = ClampCount(wanted);
  // A new generator on each call means repeating the call with the same name and seed repeats the
  // same draws, and earlier calls have no effect on the average.
  Random64 random(DrawSeed(name, GameServerParameterBase::GetParameterSeed()));
  double sum = 0.0;
  for (std::int32_t i = 0; i < count; ++i) sum += random.GetFloat64(min, max);
  return sum / count;
}

// The whole text as a number of that type, or nothing.
template <class N>
bool ParseNumber(const Jy::PureString& text, N& value) {
  if (text.length <= 0 || text.data == nullptr) return false;
  const char* first = text.data;
  const char* last = text.data + text.length;
  // from_chars accepts a leading '-' but not '+', so one '+' is skipped. "+-5" keeps its '+' and
  // fails, and a lone "+" fails too.
  if (*first == '+' && last - first > 1 && first[1] != '-') ++first;
  N parsed{};
  const auto [end, error] = std::from_chars(first, last, parsed);
  // Trailing characters fail the whole text: "12abc" stops at 'a' and is rejected, leaving value
  // untouched.
  if (error != std::errc() || end != last) return false;
  value = parsed;
  return true;
}

bool StartsWith(const Jy::PureString& text, const char* prefix, std::int32_t length) {
  // Exactly length bytes are compared, so a text shorter than the prefix never matches and no read
  // passes its end.
  return text.length >= length && Jy::PureString(text.data, length) == Jy::PureString(prefix, length);
}

// The text between a prefix of that length and the text's last character.
Jy::PureString Inner(const Jy::PureString& text, std::int32_t prefix) {
  // Example: "$RandomList(a,b)" has 16 characters; 16 - 12 - 1 gives 3, the view "a,b". An empty
  // inner part gives an empty string.
  const std::int32_t length = text.length - prefix - 1;
  return length > 0 ? Jy::PureString(text.data + prefix, length) : Jy::PureString();
}

}  // namespace

GameServerParameterBase::GameServerParameterBase(const Jy::PureString& name, std::int32_t id,
                                                 std::int32_t dimension)
    : mID(id), mName(name), mDimension(dimension) {
  // Only standalone parameters go into the registry; collection entries (any other dimension) are
  // not found by the registry's name lookups.
  if (dimension == kNoIndex) GameServerTelemetry::RegisterParameter(this);
}

// Every parameter unregisters, whether or not it registered; removing one that is absent changes
// nothing.
GameServerParameterBase::~GameServerParameterBase() { GameServerTelemetry::UnregisterParameter(this); }

void GameServerParameterBase::Create(const Jy::PureString& name, std::int32_t id, std::int32_t dimension) {
  mName = name;
  mID = id;
  mDimension = dimension;
}

bool GameServerParameterBase::UpdateConfigCache(const Jy::PureString& text, std::int32_t version) {
  // mConfigVersion starts at -1, so the first configuration passes on its version. A new version
  // carrying the same text is still refused, and the stored version then stays as it was.
  if (version == mConfigVersion || text == mConfigText || text.data == nullptr) return false;
  mConfigVersion = version;
  mConfigText = text;
  return true;
}

void GameServerParameterBase::TriggerChangedEvent() {
  // A copy: a handler may rename the parameter (Create) while it runs.
  const Jy::String name(mName);
  GameServerTelemetry::GetParameterChangedEvent().Trigger(name, this);
}

void GameServerParameterBase::CreateTelemetryEvent() { GameServerParamChangedEvent::Create(this); }

GameServerEventType& GameServerParamChangedEvent::GetType() {
  // Built on the first call and shared by every parameter-changed event.
  static GameServerEventType type(2, "ParamChanged", "Parameter");
  return type;
}

void GameServerParamChangedEvent::Create(GameServerParameterBase* parameter) {
  GameServerEvent(GetType(), GSEParam(parameter));
}

Jy::String GameServerParameterBase::ParamToString() const {
  Jy::String text;
  // Collection entries add their index, e.g. ", Dim=3"; standalone parameters add nothing.
  if (HasDimension()) text.format(", Dim=%n", mDimension);
  return text;
}

Jy::String GameServerParameterBase::ToString() const {
  Jy::String value = ValueToString();
  // Long values are cut to kMaxValueText bytes before formatting, so one large text parameter
  // cannot make the diagnostic line unbounded.
  if (value.length > kMaxValueText) value.set(value.data, kMaxValueText);
  Jy::String text;
  text.format("Parameter[Name='%n'%n, Value=%n]", mName, ParamToString(), value);
  return text;
}

GameServerParameterBase::SeedSource GameServerParameterBase::SetSeedSource(SeedSource source) {
  const SeedSource previous = gSeedSource;
  // A null source restores the connection default, so GetParameterSeed can call through the
  // pointer without a check.
  gSeedSource = source != nullptr ? source : &ConnectionSeed;
  return previous;
}

std::uint32_t GameServerParameterBase::GetParameterSeed() { return gSeedSource(); }

double GameServerParameterBase::GetPseudoRandomF(const Jy::PureString& name, double min, double max,
                                                 std::int32_t count) {
  return Average(name, min, max, count);
}

std::int64_t GameServerParameterBase::GetPseudoRandomI(const Jy::PureString& name, std::int64_t min,
                                                       std::int64_t max, std::int32_t count) {
  // Drawing in [min, max + 1) gives the top integer the same width as the others. With min 1 and
  // max 3, averages in [3, 4) return 3 and averages in [2, 3) return 2.
  const double value = Average(name, static_cast<double>(min), static_cast<double>(max) + 1.0, count);
  // Kept within the bounds before the conversion, which is only defined
  // for numbers the integer holds.
  const std::int64_t low = min < max ? min : max;
  // NaN, and anything at or below the smaller bound, returns that bound; truncation toward zero
  // happens only strictly between the bounds.
  if (std::isnan(value) || value <= static_cast<double>(low)) return low;
  if (value >= static_cast<double>(max)) return max;
  return static_cast<std::int64_t>(value);
}

// Types ------------------------------------------------------------------------------------

void GameServerParameterTraits<std::int64_t>::Parse(const Jy::PureString& text, std::int64_t& value) {
  // An unparsable text sets 0, not the previous value: "7.5" is not an integer and gives 0.
  if (!ParseNumber(text, value)) value = 0;
}

Jy::String GameServerParameterTraits<std::int64_t>::ToText(std::int64_t value) {
  Jy::String text;
  text.format("%n", value);
  return text;
}

bool GameServerParameterTraits<std::int64_t>::ReadValue(ReadBuffer& buffer, std::int64_t& value) {
  // The length is checked first so a short record fails without reading past the buffer and leaves
  // value as it was.
  if (buffer.GetRemaining() < 8) return false;
  value = buffer.ReadInt64();
  return true;
}

void GameServerParameterTraits<float>::Parse(const Jy::PureString& text, float& value) {
  if (!ParseNumber(text, value)) value = 0.0f;
}

Jy::String GameServerParameterTraits<float>::ToText(float value) {
  Jy::String text;
  text.format("%n", value);
  return text;
}

void GameServerParameterTraits<float>::WriteValue(WriteBuffer& buffer, float value) {
  // The float's bits go out as an unsigned 32-bit word; ReadValue reverses this with the same
  // bit_cast.
  buffer.WriteUInt32(std::bit_cast<std::uint32_t>(ValidateFloat(value)));
}

bool GameServerParameterTraits<float>::ReadValue(ReadBuffer& buffer, float& value) {
  if (buffer.GetRemaining() < 4) return false;
  value = std::bit_cast<float>(buffer.ReadUInt32());
  return true;
}

std::int32_t GameServerParameterTraits<Jy::String>::ValueSize(const Jy::String& value) {
  // Two bytes of length plus the text, capped at 0xFFFF: a 70000-byte text counts as 2 + 65535.
  return 2 + (value.length > 0xFFFF ? 0xFFFF : value.length);
}

void GameServerParameterTraits<Jy::String>::WriteValue(WriteBuffer& buffer, const Jy::String& value) {
  buffer.WriteJyString2L(value);
}

bool GameServerParameterTraits<Jy::String>::ReadValue(ReadBuffer& buffer, Jy::String& value) {
  if (buffer.GetRemaining() < 2) return false;
  // The length is peeked and the position restored, so ReadJyString2L reads the prefix itself, but
  // only once the whole text is known to be there.
  const std::int32_t start = buffer.GetPosition();
  const std::int32_t length = buffer.ReadUInt16();
  if (buffer.GetRemaining() < length) return false;
  buffer.SetPosition(start);
  value = buffer.ReadJyString2L();
  return true;
}

void GameServerParameterTraits<bool>::Parse(const Jy::PureString& text, bool& value) {
  // Only a text with no data at all is off; an empty text is neither a
  // word nor a number and leaves the value.
  if (text.data == nullptr) {
    value = false;
    return;
  }
  // Words are matched without regard to case, so "YES" and "false" count. Anything else falls
  // through to a number: "2" is on, "0" is off and "maybe" leaves value alone.
  if (text.compareIgnoreCase("True") == 0 || text.compareIgnoreCase("Yes") == 0) {
    value = true;
    return;
  }
  if (text.compareIgnoreCase("False") == 0 || text.compareIgnoreCase("No") == 0) {
    value = false;
    return;
  }
  std::int32_t number = 0;
  if (ParseNumber(text, number)) value = number != 0;
}

bool GameServerParameterTraits<bool>::ReadValue(ReadBuffer& buffer, bool& value) {
  if (buffer.GetRemaining() < 1) return false;
  value = buffer.ReadUInt8() != 0;
  return true;
}

// Configuration texts ----------------------------------------------------------------------

GameServerConfigText::Form GameServerConfigText::Split(const Jy::PureString& text,
                                                       Jy::DynamicArray<Jy::PureString>& pieces) {
  pieces.resize(0);
  // Each prefix length equals its literal's length: "$RandomRange(" has 13 characters and
  // "$WeightedRandomList(" has 20.
  if (StartsWith(text, "$RandomRange(", 13)) {
    // Quotes here are '"': an apostrophe does not protect a comma.
    Tokenize(Inner(text, 13), ",", '"', pieces);
    return kRange;
  }
  if (StartsWith(text, "$RandomList(", 12)) {
    Tokenize(Inner(text, 12), ",", '\'', pieces);
    return kList;
  }
  if (StartsWith(text, "$WeightedRandomList(", 20)) {
    Tokenize(Inner(text, 20), ",", '\'', pieces);
    return kWeightedList;
  }
  // Anything else, including a random form that is not at the very start, is parsed as a plain
  // value.
  return kPlain;
}

Jy::PureString GameServerConfigText::PickWeighted(const Jy::PureString& name,
                                                  const Jy::DynamicArray<Jy::PureString>& pieces) {
  Jy::DynamicArray<float> weights;
  Jy::DynamicArray<Jy::PureString> values;
  float sum = 0.0f;
  for (std::int32_t i = 0; i < pieces.count; ++i) {
    const Jy::PureString& piece = pieces.items[i];
    std::int32_t colon = 0;
    while (colon < piece.length && piece.data[colon] != ':') ++colon;
    const bool hasColon = colon < piece.length;
    float weight = 0.0f;
    if (!ParseNumber(hasColon ? Jy::PureString(piece.data + colon + 1, piece.length - colon - 1) : piece,
                     weight))
      weight = 0.0f;
    weights.add(weight);
    values.add(hasColon ? Jy::PureString(piece.data, colon) : Jy::PureString());
    sum += weight;
  }
  // One draw in [0, sum). Example: "a:1,b:3" gives sum 4; a draw of 2.5 is above 1, leaves 1.5 and
  // stops at b, the last piece.
  float r = GameServerParameterBase::GetPseudoRandomF(name, 0.0f, sum, 1);
  std::int32_t chosen = 0;
  // The bound count - 1 keeps chosen a valid index even when rounding leaves r above every weight.
  // It needs at least one piece, which EvaluateConfigValue checks before calling.
  while (chosen < pieces.count - 1 && r > weights.items[chosen]) {
    r -= weights.items[chosen];
    ++chosen;
  }
  return values.items[chosen];
}

std::int32_t GameServerConfigText::ParseCount(const Jy::PureString& text) {
  std::int64_t count = 0;
  // Text that is not a whole number gives a single draw. A number is clamped, so "0" also gives 1
  // and "99999" gives 1000.
  return ParseNumber(text, count) ? ClampCount(count) : GameServerParameterBase::kMinDrawCount;
}

}  // namespace PlatformLib
