#pragma once

#include <cstdint>

#include "jy/containers/DynamicArray.h"
#include "jy/core/String.h"
#include "vornix/VXStr.h"

namespace Jy {
class InputStream;
}
class VXStreamReader;
class VXBlockAllocator;

// Lines of a text skeleton. Carriage returns are dropped; a line longer than
// the buffer is cut there (the rest of it is skipped) and counted.
class VXTextInputStream {
 public:
  static constexpr std::int32_t kLineCapacity = 10240;

  explicit VXTextInputStream(Jy::InputStream& stream) : mStream(stream) {}
  VXTextInputStream(const VXTextInputStream&) = delete;
  VXTextInputStream& operator=(const VXTextInputStream&) = delete;

  // The next line, valid until the next call. At the end of the stream a
  // final line without line feed still counts when it holds characters.
  bool ReadLine(Jy::ConstString& line);
  // Lines read so far (the number of the last line read).
  std::int32_t GetLineNumber() const { return mLineNumber; }
  std::int32_t GetCutLineCount() const { return mCutLines; }

 private:
  Jy::InputStream& mStream;
  std::int32_t mLength = 0;
  std::int32_t mLineNumber = 0;
  std::int32_t mCutLines = 0;
  char mLine[kLineCapacity];
};

// One token: a view into the line; quoted tokens exclude their quotes.
struct VXToken {
  const char* text = nullptr;
  std::int32_t length = 0;
  bool quoted = false;
  // A quoted token of an array value with a backslash in it (its view still
  // holds the escapes: VXUnescaped undoes them).
  bool escaped = false;

  Jy::PureString view() const { return Jy::PureString(text, length); }
  bool Is(const char* word) const;
};

// Splits a skeleton line into words, quoted texts and the delimiters
// , . = [ ] ( ) #, then joins numbers split at their decimal point.
class VXTokenizer {
 public:
  Jy::DynamicArray<VXToken> tokens;

  VXTokenizer() { tokens.reserve(16); }
  explicit VXTokenizer(const Jy::PureString& line) : VXTokenizer() { Parse(line); }

  // With bracesDelimit, { and } are delimiters too (inside an array value),
  // and in a quoted text a backslash takes the next character as it is.
  void Parse(const Jy::PureString& line, bool bracesDelimit = false);
  std::int32_t Count() const { return tokens.count; }
  const VXToken& operator[](std::int32_t i) const { return tokens[i]; }
};

// The statement a tokenized skeleton line makes, by its first tokens:
// "#" comment, "setupTypeTable", "bd" identity (t2), "def"/"return",
// t1 "=" object (t0 short ID, t4 type number, t6 full name),
// t1 "." t2 "connect" connection (t0, t4 signal, t6 target, t8 slot),
// t1 "." property (t0, t2 name, t4 value); anything else is skipped. A line
// with too few tokens for its statement is kTooShort.
enum class VXLineKind { kSkip, kTypeTable, kIdentity, kObject, kConnection, kProperty, kTooShort };
VXLineKind VXClassifyLine(const VXTokenizer& tokens);

// The value text of a property line's token: the unquoted word None is the
// null text.
Jy::PureString VXValueText(const VXToken& token);

// The element texts of an array value ("{1, 2}", "{ 1 , 2 }", "1, 2" or
// "1 2"): the skeleton's tokens with braces and commas as delimiters, blanks
// at the end adding nothing. An element whose own text is a braced record
// ("{3:1.500}", `bracedElements`) is the whole brace group; then a pair of
// braces around the whole text is the array's own when it holds a group or
// nothing ("{{3:1.500}}", "{}"), an element otherwise ("{3:1.500}").
void VXArrayElements(const Jy::PureString& text, bool bracedElements, Jy::DynamicArray<VXToken>& elements);

// Whether a text must be quoted to read back as one element of an array
// value: it is empty, the word None, or (unless it is a number) holds a
// blank, a quote, a backslash, a brace, a delimiter or a control byte.
bool VXNeedsQuotes(const Jy::PureString& text);
// The text in double quotes, a backslash before each backslash and double
// quote in it: an array value reads it back as one element, the same text.
Jy::String VXQuotedText(const Jy::PureString& text);
// The text of an array element's token: a quoted one with its escapes
// undone (a backslash followed by a backslash or a quote stands for that
// character; any other backslash stays), put in `storage` when it had any.
Jy::PureString VXUnescaped(const VXToken& token, Jy::String& storage);

// A decimal number below count (no sign): a type number of the type table.
bool VXTypeNumber(const VXToken& token, std::int32_t count, std::int32_t& number);

// The texts of a binary skeleton in order of first appearance: a dict value
// is a 16-bit index, 0xFFFF introducing a new text.
class Dictionary {
 public:
  static constexpr std::uint16_t kNewEntry = 0xFFFF;

  Jy::DynamicArray<VXStr> entries;

  Dictionary() { entries.reserve(256); }
  // The text of the next dict value, valid until the next Read; null for a
  // back reference past the entries or a truncated stream. A stored null
  // text is the empty handle (kind kEmpty), an empty one a reference.
  const VXStr* Read(VXStreamReader& reader);
};

// The name of an unnamed object: n in base 52 (a-z, A-Z), least significant
// digit first, at least one digit; in the allocator's memory.
VXStr GenName(VXBlockAllocator& memory, std::int32_t n);
