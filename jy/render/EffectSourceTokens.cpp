/*
 * Splits effect source into blank-separated words by consuming from the front of a ConstString
 * view passed by reference, so each call resumes where the last stopped. The statement helpers
 * build on readWord, and readLineDirective resets the message line and file name.
 */
#include "jy/render/EffectSourceTokens.h"

#include <cstring>

namespace Jy::EffectSourceTokens {

// Each line feed passed calls nextLine once, so a "\r\n" pair counts one line.
void skipBlanks(ConstString& text, TextFileMessages& messages) {
  while (text.length > 0 && isBlank(text.data[0])) {
    if (text.data[0] == '\n') messages.nextLine();
    consume(text, 1);
  }
}

// For "  Wrap;" the word is "Wrap;" and the text resumes after the semicolon; at the end of the
// text n stays 0, giving an empty word and false.
bool readWord(ConstString& text, TextFileMessages& messages, ConstString& word) {
  skipBlanks(text, messages);
  std::int32_t n = 0;
  while (n < text.length && !isBlank(text.data[n])) ++n;
  word = ConstString(text.data, n);
  consume(text, n);
  return n > 0;
}

bool wordIs(const PureString& word, const char* expected) {
  const auto n = static_cast<std::int32_t>(std::strlen(expected));
  return word.length == n && std::memcmp(word.data, expected, static_cast<std::size_t>(n)) == 0;
}

// peek gives 0 at the end of the text, so an exhausted block reaches readWord and reports "<state>
// expected"; a name glued to its "=" stays in the word, and the "=" check then fails.
StatementStart readStatementStart(ConstString& text, TextFileMessages& messages, ConstString& stateName) {
  skipBlanks(text, messages);
  if (peek(text) == '}') {
    consume(text, 1);
    return StatementStart::blockEnd;
  }
  if (!readWord(text, messages, stateName)) {
    messages.add("<state> expected");
    return StatementStart::failed;
  }
  skipBlanks(text, messages);
  if (peek(text) != '=') {
    messages.add("'=' expected");
    return StatementStart::failed;
  }
  consume(text, 1);
  return StatementStart::named;
}

// `terminated` is only ever set, never cleared, so the caller must initialize it; a word that is
// just ";" becomes empty and still returns true.
bool readValueWord(ConstString& text, TextFileMessages& messages, const char* missing, ConstString& word,
                   bool& terminated) {
  if (!readWord(text, messages, word)) {
    messages.add(missing);
    return false;
  }
  if (endsWith(word, ';')) {
    word = chopped(word);
    terminated = true;
  }
  return true;
}

// readWord's result is unchecked: at the end the empty word fails wordIs, and ";x" fails too,
// since ";" must be a word of its own.
bool expectTerminator(ConstString& text, TextFileMessages& messages) {
  ConstString word;
  readWord(text, messages, word);
  if (!wordIs(word, ";")) {
    messages.add("';' expected");
    return false;
  }
  return true;
}

LineDirective readLineDirective(ConstString& text, TextFileMessages& messages) {
  static constexpr char kDirective[] = "#line ";
  constexpr std::int32_t kLength = sizeof(kDirective) - 1;
  // The length test keeps the memcmp read inside the text.
  if (text.length < kLength || text.data[0] != '#' || std::memcmp(text.data, kDirective, kLength) != 0) {
    return LineDirective::absent;
  }
  consume(text, kLength);

  // Everything the directive reads stays on its own line.
  const void* feed = std::memchr(text.data, '\n', static_cast<std::size_t>(text.length));
  const std::int32_t lineLength =
      feed != nullptr ? static_cast<std::int32_t>(static_cast<const char*>(feed) - text.data) : text.length;
  ConstString rest(text.data, lineLength);
  // The line feed is dropped without nextLine because messages.line is then set from the directive
  // itself.
  consume(text, feed != nullptr ? lineLength + 1 : lineLength);

  while (rest.length > 0 && (rest.data[0] == ' ' || rest.data[0] == '\t')) consume(rest, 1);
  std::int32_t number = 0;
  if (rest.length == 0 || rest.data[0] == '\r' || !rest.echopS32(rest, number)) {
    messages.add("parameter expected");
    return LineDirective::failed;
  }
  while (rest.length > 0 && (rest.data[0] == ' ' || rest.data[0] == '\t')) consume(rest, 1);
  if (rest.length > 0 && rest.data[rest.length - 1] == '\r') --rest.length;
  if (rest.length > 0 && rest.data[0] == '"') consume(rest, 1);
  if (rest.length > 0 && rest.data[rest.length - 1] == '"') --rest.length;
  messages.line = number;
  if (rest.length > 0) {
    messages.fileName = rest;
  } else {
    messages.fileName.set(nullptr, 0);
  }
  return LineDirective::read;
}

}  // namespace Jy::EffectSourceTokens
