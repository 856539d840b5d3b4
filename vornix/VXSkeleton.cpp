/*
 * Builds an engine's objects, property values and signal connections from a skeleton in a text
 * form or a binary form, and provides text helpers for tokens, array elements and quoting. In the
 * text form, ReadLine yields one line at a time and VXTokenizer splits it. VXClassifyLine then
 * picks the statement from the token count and shape, and ParseTxt creates objects through a type
 * table read by ParseTypes, sets properties and connects signals, reporting problems and carrying
 * on. ParseBin reads an ID, then sections of objects, properties and connections, each closed by a
 * sentinel, with names shared through a Dictionary; any bad entry stops it. Both forms start with
 * PrepareForSkeleton and report through SkeletonIssue, which counts every problem.
 */
#include "vornix/VXSkeleton.h"

#include <cstring>

#include "jy/core/Log.h"
#include "jy/io/InputStream.h"
#include "vornix/VXEngine.h"
#include "vornix/VXStreamReader.h"

extern Jy::Log vornixLog;

// --- lines and tokens ------------------------------------------------------

bool VXTextInputStream::ReadLine(Jy::ConstString& line) {
  // Carriage returns are dropped, and characters past kLineCapacity are discarded with the line
  // counted as cut, so an over-long line still ends at its newline.
  mLength = 0;
  bool cut = false;
  char c = 0;
  while (mStream.read_char(c)) {
    if (c == '\n') break;
    if (c == '\r') continue;
    if (mLength < kLineCapacity) {
      mLine[mLength++] = c;
    } else {
      cut = true;
    }
  }
  // False only when the stream ends with nothing read; a last line without a newline is still
  // returned.
  if (c != '\n' && mLength == 0 && !cut) return false;
  ++mLineNumber;
  if (cut) ++mCutLines;
  // The view points into mLine, which the next call overwrites.
  line = Jy::ConstString(mLine, mLength);
  return true;
}

bool VXToken::Is(const char* word) const {
  const auto n = static_cast<std::int32_t>(std::strlen(word));
  // Exact length and bytes, quoted or not: "de" does not match "def".
  return n == length && std::memcmp(text, word, static_cast<std::size_t>(n)) == 0;
}

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsQuote(char c) { return c == '"' || c == '\''; }
bool IsBrace(char c) { return c == '{' || c == '}'; }
bool IsDelimiter(char c) {
  switch (c) {
    case ',':
    case '.':
    case '=':
    case '[':
    case ']':
    case '(':
    case ')':
    case '#':
      return true;
    default:
      return false;
  }
}

bool IsIntegerLike(const VXToken& token) {
  if (token.length == 0) return false;
  // An optional leading minus then digits; a lone "-" also passes, so "-.5" joins into one number.
  std::int32_t i = token.text[0] == '-' ? 1 : 0;
  for (; i < token.length; ++i) {
    if (token.text[i] < '0' || token.text[i] > '9') return false;
  }
  return true;
}

// Digits, optionally followed by an exponent (e or E, an optional sign,
// digits): what may follow a decimal point. Exporters print large floats
// with both a fraction and an exponent (-1.7014117e+38); joining only the
// digits would read such a value as its integer part.
bool IsFractionLike(const VXToken& token) {
  std::int32_t i = 0;
  const auto digits = [&] {
    const std::int32_t start = i;
    while (i < token.length && token.text[i] >= '0' && token.text[i] <= '9') ++i;
    return i > start;
  };
  if (!digits()) return false;
  if (i == token.length) return true;
  if (token.text[i] != 'e' && token.text[i] != 'E') return false;
  ++i;
  if (i < token.length && (token.text[i] == '+' || token.text[i] == '-')) ++i;
  return digits() && i == token.length;
}

}  // namespace

void VXTokenizer::Parse(const Jy::PureString& line, bool bracesDelimit) {
  // Tokens point into line, so line must outlive every later use of tokens.
  tokens.removeAll();
  const auto delimits = [bracesDelimit](char c) { return IsDelimiter(c) || (bracesDelimit && IsBrace(c)); };
  const char* p = line.data;
  const char* const end = line.data + line.length;
  while (p < end) {
    const char* const blanks = p;
    while (p < end && IsBlank(*p)) ++p;
    if (p == end) {
      // Trailing blanks leave one empty unquoted token at the end; VXArrayElements drops it.
      if (p != blanks) tokens.add(VXToken{p, 0, false});
      break;
    }
    if (IsQuote(*p)) {
      const char quote = *p++;
      const char* const start = p;
      bool escaped = false;
      // An unclosed quote runs to the end of the line. With bracesDelimit a backslash skips the
      // next character, so an escaped quote stays inside; the backslashes stay in the token, and
      // only the escaped flag records them.
      while (p < end && *p != quote) {
        if (bracesDelimit && *p == '\\' && p + 1 < end) {
          escaped = true;
          ++p;
        }
        ++p;
      }
      tokens.add(VXToken{start, static_cast<std::int32_t>(p - start), true, escaped});
      if (p < end) ++p;
    } else if (delimits(*p)) {
      tokens.add(VXToken{p, 1, false});
      ++p;
    } else {
      const char* const start = p;
      while (p < end && !IsBlank(*p) && !delimits(*p)) ++p;
      tokens.add(VXToken{start, static_cast<std::int32_t>(p - start), false});
    }
  }
  // Numbers were split at their decimal point: join them again. The merged
  // token grows in place, so only neighbouring characters are taken in.
  for (std::int32_t i = 0; i < tokens.count; ++i) {
    if (!tokens[i].Is(".")) continue;
    std::int32_t merged = i;
    // Traced: "3.25" gives "3", "." and "25", then "3." and then "3.25"; ".5" has no integer
    // before it and joins forward only.
    if (i > 0 && IsIntegerLike(tokens[i - 1])) {
      tokens[i - 1].length += 1;
      tokens.removeAt(i);
      merged = i - 1;
    }
    if (merged + 1 < tokens.count &&
        (IsIntegerLike(tokens[merged + 1]) || IsFractionLike(tokens[merged + 1]))) {
      tokens[merged].length += tokens[merged + 1].length;
      tokens.removeAt(merged + 1);
    }
    i = merged;
  }
}

// --- array values ----------------------------------------------------------

namespace {

bool IsWord(const VXToken& token, char c) { return !token.quoted && token.length == 1 && token.text[0] == c; }

// The token after the brace group that opens at `open`: past its matching
// close, or the end when the group is not closed.
std::int32_t GroupEnd(const Jy::DynamicArray<VXToken>& tokens, std::int32_t open) {
  std::int32_t depth = 0;
  // Depth counts from the opening brace itself, and the matching close is where it returns to
  // zero.
  for (std::int32_t i = open; i < tokens.count; ++i) {
    if (IsWord(tokens[i], '{')) ++depth;
    if (IsWord(tokens[i], '}') && --depth == 0) return i + 1;
  }
  return tokens.count;
}

}  // namespace

void VXArrayElements(const Jy::PureString& text, bool bracedElements, Jy::DynamicArray<VXToken>& elements) {
  // Braces and commas are dropped: without bracedElements, both "1, 2" and "{1, 2}" give the
  // elements 1 and 2.
  elements.removeAll();
  if (text.data == nullptr) return;
  VXTokenizer tokenizer;
  tokenizer.Parse(text, true);
  Jy::DynamicArray<VXToken>& tokens = tokenizer.tokens;
  // Blanks at the end make an empty token: no element.
  if (tokens.count > 0 && !tokens[tokens.count - 1].quoted && tokens[tokens.count - 1].length == 0)
    tokens.removeAt(tokens.count - 1);
  std::int32_t first = 0;
  std::int32_t end = tokens.count;
  // With bracedElements, the outer braces are stripped only when one group spans the whole text
  // and is either empty or holds a nested group: "{}" yields nothing and "{{1,2},{3,4}}" yields
  // "{1,2}" and "{3,4}", while "{1, 2}" stays one element.
  if (bracedElements && end > 0 && IsWord(tokens[0], '{') && GroupEnd(tokens, 0) == end) {
    bool holdsGroup = end == 2;
    for (std::int32_t i = 1; i + 1 < end && !holdsGroup; ++i) holdsGroup = IsWord(tokens[i], '{');
    if (holdsGroup) {
      first = 1;
      end -= 1;
    }
  }
  for (std::int32_t i = first; i < end;) {
    const VXToken& token = tokens[i];
    if (bracedElements && IsWord(token, '{')) {
      // The group's own text, from its brace to the matching one.
      const std::int32_t after = GroupEnd(tokens, i) < end ? GroupEnd(tokens, i) : end;
      const VXToken& last = tokens[after - 1];
      elements.add(
          VXToken{token.text, static_cast<std::int32_t>(last.text + last.length - token.text), false});
      i = after;
      continue;
    }
    if (!IsWord(token, '{') && !IsWord(token, '}') && !IsWord(token, ',')) elements.add(token);
    ++i;
  }
}

bool VXNeedsQuotes(const Jy::PureString& text) {
  // Empty text and None are quoted because an unquoted None reads as the null text in VXValueText.
  if (text.length == 0 || (text.length == 4 && std::memcmp(text.data, "None", 4) == 0)) return true;
  // A number's point joins its parts again when it is read.
  if (text.isFloat()) return false;
  // Otherwise any character the tokenizer splits on, a backslash or a control character forces
  // quotes.
  for (std::int32_t i = 0; i < text.length; ++i) {
    const char c = text.data[i];
    if (IsBlank(c) || IsQuote(c) || IsBrace(c) || IsDelimiter(c) || c == '\\' ||
        static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
      return true;
  }
  return false;
}

Jy::String VXQuotedText(const Jy::PureString& text) {
  Jy::String out;
  out += '"';
  for (std::int32_t i = 0; i < text.length; ++i) {
    // Backslash and double quote are escaped, which Parse with bracesDelimit skips over and
    // VXUnescaped removes: a"b becomes "a\"b".
    if (text.data[i] == '\\' || text.data[i] == '"') out += '\\';
    out += text.data[i];
  }
  out += '"';
  return out;
}

Jy::PureString VXUnescaped(const VXToken& token, Jy::String& storage) {
  // Only quoted tokens that saw an escape are rewritten; any other token returns a view into its
  // source line.
  if (!token.quoted || !token.escaped) return token.view();
  storage = Jy::String();
  for (std::int32_t i = 0; i < token.length; ++i) {
    const char c = token.text[i];
    // A backslash is removed only before a backslash or either quote; any other backslash is kept.
    if (c == '\\' && i + 1 < token.length &&
        (token.text[i + 1] == '\\' || token.text[i + 1] == '"' || token.text[i + 1] == '\''))
      ++i;
    storage += token.text[i];
  }
  // The result points into storage, which must outlive it; an empty result is an empty non-null
  // text rather than the null PureString.
  return storage.length > 0 ? Jy::PureString(storage.data, storage.length) : Jy::PureString("", 0);
}

// --- binary forms ----------------------------------------------------------

const VXStr* Dictionary::Read(VXStreamReader& reader) {
  std::uint16_t index = 0;
  // Index kNewEntry reads a new string and appends it so later entries can refer to it by
  // position; an index past the entries or a failed read gives null.
  if (!reader.Read(index)) return nullptr;
  if (index == kNewEntry) {
    entries.add(reader.ReadStr());
    return reader.Failed() ? nullptr : &entries[entries.count - 1];
  }
  return index < entries.count ? &entries[index] : nullptr;
}

VXStr GenName(VXBlockAllocator& memory, std::int32_t n) {
  char digits[8];
  std::int32_t count = 0;
  // Writes n in base 52, least significant digit first, with a to z for 0 to 25 and A to Z for 26
  // to 51: 0 gives "a", 27 gives "B" and 53 gives "bb". Negative n counts as 0, and the largest
  // int32 needs six digits, within the eight here.
  auto value = static_cast<std::uint32_t>(n < 0 ? 0 : n);
  do {
    const std::uint32_t digit = value % 52;
    digits[count++] = static_cast<char>(digit < 26 ? 'a' + digit : 'A' + (digit - 26));
    value /= 52;
  } while (value != 0);
  return memory.Allocate(digits, static_cast<std::uint32_t>(count));
}

// --- skeleton lines --------------------------------------------------------

VXLineKind VXClassifyLine(const VXTokenizer& t) {
  const std::int32_t n = t.Count();
  // Checks run in this order, so a lone "bd" is too short rather than skipped. An object line
  // needs seven tokens with the type number at 4 and the full name at 6; a connection needs nine
  // with signal, target and slot at 4, 6 and 8; a property needs five with its value at 4.
  if (n == 0 || t[0].Is("#") || t[0].Is("def") || t[0].Is("return")) return VXLineKind::kSkip;
  if (t[0].Is("setupTypeTable")) return VXLineKind::kTypeTable;
  if (t[0].Is("bd")) return n >= 3 ? VXLineKind::kIdentity : VXLineKind::kTooShort;
  if (n < 2) return VXLineKind::kSkip;
  if (t[1].Is("=")) return n >= 7 ? VXLineKind::kObject : VXLineKind::kTooShort;
  if (!t[1].Is(".")) return VXLineKind::kSkip;
  if (n >= 3 && t[2].Is("connect")) return n >= 9 ? VXLineKind::kConnection : VXLineKind::kTooShort;
  return n >= 5 ? VXLineKind::kProperty : VXLineKind::kTooShort;
}

Jy::PureString VXValueText(const VXToken& token) {
  // Only an unquoted None becomes the null text; a quoted "None" keeps its four characters.
  if (!token.quoted && token.Is("None")) return Jy::PureString();
  return token.view();
}

bool VXTypeNumber(const VXToken& token, std::int32_t count, std::int32_t& number) {
  // At most ten digits and no sign, so the 64-bit sum cannot overflow; the value must be below
  // count, so "12" fails against 12 types and every number fails against an empty table.
  if (token.length == 0 || token.length > 10) return false;
  std::int64_t value = 0;
  for (std::int32_t i = 0; i < token.length; ++i) {
    if (token.text[i] < '0' || token.text[i] > '9') return false;
    value = value * 10 + (token.text[i] - '0');
  }
  if (value >= count) return false;
  number = static_cast<std::int32_t>(value);
  return true;
}

// --- reading a skeleton into an engine -------------------------------------

namespace {

// The dictionary's stored null text reads as the null text.
Jy::PureString DictText(const VXStr& entry) {
  return entry.kind == VXStr::kEmpty ? Jy::PureString() : entry.view();
}

}  // namespace

void VXEngine::PrepareForSkeleton(const char* unit) {
  mObjects.reserve(kSkeletonObjects);
  // Re-made only while empty: objects made before the skeleton keep their
  // names.
  if (mObjects.count == 0) mNames.Init(kSkeletonObjects);
  // unit is the word printed before the location in each SkeletonIssue message.
  mSkeletonSource = unit;
}

void VXEngine::SkeletonIssue(std::int32_t where, const char* what, const Jy::PureString& detail) {
  // where is a line number in the text form and an entry count in the binary form.
  ++mSkeletonIssues;
  JY_LOG(vornixLog, Jy::logWarning, "skeleton %n %n: %n (%n)", mSkeletonSource, where, what, detail);
}

void VXEngine::SetPropertyText(VXTarget* object, std::int32_t property, const Jy::PureString& text,
                               std::int32_t where) {
  const VXPropertyDesc& desc = object->GetProperty(static_cast<std::uint32_t>(property));
  VXPropertyValueProviderBase* provider = desc.provider;
  // Clearing first keeps an earlier error from being reported here; the parsed value is set even
  // when it was reported as bad.
  provider->ResetError();
  const void* value = provider->Parse(this, text);
  if (provider->HasError()) SkeletonIssue(where, "bad value", provider->GetErrorText().view());
  provider->ResetError();
  desc.setter.Call(object, value);
}

void VXEngine::ParseTypes(VXTextInputStream& in, Jy::DynamicArray<VXStr>& types) {
  Jy::ConstString line;
  VXTokenizer tokens;
  // Each nonempty line adds its first token as the next type, so a type's number is its position;
  // a line starting "]" ")" or the end of the stream ends the table.
  while (in.ReadLine(line)) {
    tokens.Parse(line);
    if (tokens.Count() == 0) continue;
    if (tokens.Count() >= 2 && tokens[0].Is("]") && tokens[1].Is(")")) return;
    const VXToken& name = tokens[0];
    VXStr copy;
    // The token's text lives in the line buffer, which the next ReadLine overwrites, so the name
    // is stored through Set.
    copy.Set(name.text, static_cast<std::uint32_t>(name.length));
    types.add(copy);
  }
}

bool VXEngine::ParseTxt(Jy::InputStream& stream, bool) {
  Jy::DynamicArray<VXStr> types;
  types.reserve(256);
  PrepareForSkeleton("line");
  // structural counts failures that leave an object uncreated; only these make the result false,
  // while other problems are logged, counted and skipped.
  std::int32_t structural = 0;
  std::uint32_t connections = 0;
  VXTextInputStream in(stream);
  VXTokenizer t;
  Jy::ConstString line;
  while (in.ReadLine(line)) {
    t.Parse(line);
    const std::int32_t where = in.GetLineNumber();
    switch (VXClassifyLine(t)) {
      case VXLineKind::kSkip:
        break;
      case VXLineKind::kTooShort:
        SkeletonIssue(where, "line too short for its statement", line);
        break;
      case VXLineKind::kTypeTable:
        ParseTypes(in, types);
        break;
      case VXLineKind::kIdentity:
        SetID(VXStr::Ref(t[2].view()));
        break;
      case VXLineKind::kObject: {
        std::int32_t typeNumber = -1;
        if (!VXTypeNumber(t[4], types.count, typeNumber)) {
          SkeletonIssue(where, "type number outside the type table", t[4].view());
          ++structural;
          break;
        }
        // Tokens point into the line buffer, so names the object keeps go through Allocate, while
        // the lookups below use VXStr::Ref.
        const VXStr shortID = Allocate(t[0].text, static_cast<std::uint32_t>(t[0].length));
        const VXStr fullName = Allocate(t[6].text, static_cast<std::uint32_t>(t[6].length));
        VXTarget* object = VXTarget::Create(this, types[typeNumber].view(), fullName, false);
        if (object == nullptr || !AddObject(object, shortID)) {
          SkeletonIssue(where, "unknown type or no room", types[typeNumber].view());
          ++structural;
        }
        break;
      }
      case VXLineKind::kConnection: {
        VXTarget* source = FindObjectByShortID(VXStr::Ref(t[0].view()));
        VXTarget* target = FindObjectByShortID(VXStr::Ref(t[6].view()));
        if (source == nullptr || target == nullptr) {
          SkeletonIssue(where, "connection names a missing object", line);
          break;
        }
        const std::int32_t signal = source->FindSignal(VXStr::Ref(t[4].view()));
        const std::int32_t slot = target->FindSlot(VXStr::Ref(t[8].view()));
        // A connection whose signal or slot is not found is dropped without an issue; connections
        // counts only those made.
        if (signal >= 0 && slot >= 0 && VXTarget::Connect(source, signal, target, slot, connections))
          ++connections;
        break;
      }
      case VXLineKind::kProperty: {
        VXTarget* object = FindObjectByShortID(VXStr::Ref(t[0].view()));
        const std::int32_t property = object != nullptr ? object->FindProperty(VXStr::Ref(t[2].view())) : -1;
        if (property < 0) {
          SkeletonIssue(where, object == nullptr ? "missing object" : "missing property", line);
          break;
        }
        SetPropertyText(object, property, VXValueText(t[4]), where);
        break;
      }
    }
  }
  // Cut lines are counted as issues once parsing ends, with one warning for all of them.
  if (in.GetCutLineCount() > 0) {
    mSkeletonIssues += in.GetCutLineCount();
    JY_LOG(vornixLog, Jy::logWarning, "skeleton: %n lines longer than %n characters were cut",
           in.GetCutLineCount(), VXTextInputStream::kLineCapacity);
  }
  return structural == 0;
}

bool VXEngine::ParseBin(Jy::InputStream& stream, bool) {
  PrepareForSkeleton("entry");
  VXStreamReader reader(stream);
  Dictionary dictionary;
  std::int32_t entry = 0;
  // Any binary failure reports and returns false at once, unlike the text form; entry counts items
  // across all sections and locates the failure.
  auto refuse = [&](const char* what, const Jy::PureString& detail) {
    SkeletonIssue(entry, what, detail);
    return false;
  };

  SetID(reader.ReadStr());
  for (;; ++entry) {
    const VXStr* typeName = dictionary.Read(reader);
    if (typeName == nullptr) return refuse("bad type name", Jy::PureString());
    if (typeName->view() == "END") break;
    const VXStr stored = reader.ReadStr();
    VXStr name = Allocate(stored.data, static_cast<std::uint32_t>(stored.length));
    // An unnamed object gets a generated name from the number of objects so far.
    if (name.length == 0) name = GenName(*this, mObjects.count);
    VXTarget* object = VXTarget::Create(this, typeName->view(), name, false);
    if (object == nullptr || !AddObject(object, name))
      return refuse("unknown type or no room", typeName->view());
  }
  for (;; ++entry) {
    std::uint16_t index = 0;
    if (!reader.Read(index)) return refuse("truncated property list", Jy::PureString());
    // Index 0xFFFF ends the property section; each object's properties are listed until END.
    if (index == 0xFFFF) break;
    VXTarget* object = GetObject(index);
    if (object == nullptr) return refuse("object index past the objects", Jy::PureString());
    for (;; ++entry) {
      const VXStr* propertyName = dictionary.Read(reader);
      if (propertyName == nullptr) return refuse("bad property name", Jy::PureString());
      if (propertyName->view() == "END") break;
      const std::int32_t property = object->FindProperty(*propertyName);
      if (property < 0) return refuse("missing property", propertyName->view());
      const VXPropertyDesc& desc = object->GetProperty(static_cast<std::uint32_t>(property));
      // Object-valued properties parse straight from the reader into the property's storage; other
      // values come as dictionary text and go through SetPropertyText.
      if (desc.provider->IsObject()) {
        desc.provider->ResetError();
        desc.provider->Parse(this, reader, object->GetPropertyPointer(static_cast<std::uint32_t>(property)));
        if (desc.provider->HasError())
          SkeletonIssue(entry, "bad value", desc.provider->GetErrorText().view());
        desc.provider->ResetError();
      } else {
        const VXStr* text = dictionary.Read(reader);
        if (text == nullptr) return refuse("bad value text", Jy::PureString());
        SetPropertyText(object, property, DictText(*text), entry);
      }
      if (reader.Failed()) return refuse("truncated value", Jy::PureString());
    }
  }
  std::uint32_t connections = 0;
  for (;; ++entry) {
    std::uint16_t sourceIndex = 0;
    if (!reader.Read(sourceIndex)) return refuse("truncated connection list", Jy::PureString());
    if (sourceIndex == 0xFFFF) break;
    VXTarget* source = GetObject(sourceIndex);
    if (source == nullptr) return refuse("source index past the objects", Jy::PureString());
    const VXStr* signalName = dictionary.Read(reader);
    if (signalName == nullptr) return refuse("bad signal name", Jy::PureString());
    const std::int32_t signal = source->FindSignal(*signalName);
    std::uint16_t targetIndex = 0;
    reader.Read(targetIndex);
    VXTarget* target = GetObject(targetIndex);
    if (target == nullptr) return refuse("target index past the objects", Jy::PureString());
    const VXStr* slotName = dictionary.Read(reader);
    if (slotName == nullptr) return refuse("bad slot name", Jy::PureString());
    const std::int32_t slot = target->FindSlot(*slotName);
    // Both names are read before this check so the stream stays aligned; an unknown signal or slot
    // is skipped without an issue.
    if (signal < 0 || slot < 0) continue;
    if (VXTarget::Connect(source, signal, target, slot, connections)) ++connections;
  }
  return true;
}
