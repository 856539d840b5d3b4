#pragma once

#include <cstddef>
#include <cstdint>

#include "jy/core/Log.h"
#include "jy/core/String.h"

// How the effect compiler reads its text: blank-separated words, where
// punctuation belongs to the word it touches, and "#line" directives where a
// top-level word starts. Every line feed passed counts a line in the messages.

namespace Jy::EffectSourceTokens {

inline bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

inline void consume(ConstString& text, std::int32_t n) {
  text.data += n;
  text.length -= n;
}

// The next character, or 0 at the end of the text.
inline char peek(const ConstString& text) { return text.length > 0 ? text.data[0] : '\0'; }

inline bool endsWith(const PureString& word, char c) {
  return word.length > 0 && word.data[word.length - 1] == c;
}

// The word without its last character.
inline ConstString chopped(const PureString& word) { return ConstString(word.data, word.length - 1); }

void skipBlanks(ConstString& text, TextFileMessages& messages);

// Skips blanks and takes the longest run of other characters; false, with an
// empty word, at the end of the text.
bool readWord(ConstString& text, TextFileMessages& messages, ConstString& word);

// True when the word is exactly `expected`.
bool wordIs(const PureString& word, const char* expected);

// True when the texts have one length and equal bytes up to ASCII letter case.
inline bool equalsIgnoreCase(const PureString& a, const PureString& b) {
  if (a.length != b.length) return false;
  for (std::int32_t i = 0; i < a.length; ++i) {
    const char x = a.data[i];
    const char y = b.data[i];
    if (x == y) continue;
    const char foldedX = x >= 'a' && x <= 'z' ? static_cast<char>(x - 0x20) : x;
    const char foldedY = y >= 'a' && y <= 'z' ? static_cast<char>(y - 0x20) : y;
    if (foldedX != foldedY) return false;
  }
  return true;
}

template <std::size_t N>
bool wordIsIgnoreCase(const PureString& word, const char (&name)[N]) {
  return equalsIgnoreCase(word, PureString(name, static_cast<std::int32_t>(N - 1)));
}

enum class StatementStart : std::int32_t {
  // The block's "}" was read.
  blockEnd,
  // A state name and its "=" were read; the value follows.
  named,
  // Reported to the messages.
  failed,
};

// Starts the next statement of a state block: skips blanks, then either takes
// the block's closing "}" or the state-name word ("<state> expected" when
// none) and the single character "=" after it, which the value may follow
// directly ("'=' expected" otherwise).
StatementStart readStatementStart(ConstString& text, TextFileMessages& messages, ConstString& stateName);
// Reads the value word of a statement, reporting `missing` when there is
// none; a ";" ending the word is taken off and sets `terminated`.
bool readValueWord(ConstString& text, TextFileMessages& messages, const char* missing, ConstString& word,
                   bool& terminated);
// A statement whose value word did not end in ";" needs ";" as its next word;
// "';' expected" otherwise.
bool expectTerminator(ConstString& text, TextFileMessages& messages);

// Adds one message formatted from a "%n" pattern.
template <class... V>
void report(TextFileMessages& messages, const PureString& pattern, const V&... values) {
  String message;
  message.format(pattern, values...);
  messages.add(message);
}

enum class LineDirective : std::int32_t {
  absent,
  read,
  // Reported to the messages.
  failed,
};

// At "#line " (exact case, one space): reads the line number and the file
// name up to the line feed, which is consumed without counting, into the
// messages. A directive without a number on its line fails with "parameter
// expected".
LineDirective readLineDirective(ConstString& text, TextFileMessages& messages);

}  // namespace Jy::EffectSourceTokens
