#pragma once

// Splits script text into tokens. Single-character tokens are their own
// character code; the rest are the values of Token.

#include <cstdint>
#include <string>
#include <string_view>

#include "sq/squirrel.h"

namespace Sq {

enum Token : int {
  TK_EOF = 0,
  TK_IDENTIFIER = 256,
  TK_STRING_LITERAL,
  TK_INTEGER,
  TK_FLOAT,
  TK_EQ,          // ==
  TK_NE,          // !=
  TK_LE,          // <=
  TK_GE,          // >=
  TK_3WAYSCMP,    // <=>
  TK_AND,         // &&
  TK_OR,          // ||
  TK_PLUSPLUS,    // ++
  TK_MINUSMINUS,  // --
  TK_PLUSEQ,      // +=
  TK_MINUSEQ,     // -=
  TK_MULEQ,       // *=
  TK_DIVEQ,       // /=
  TK_MODEQ,       // %=
  TK_SHIFTL,      // <<
  TK_SHIFTR,      // >>
  TK_USHIFTR,     // >>>
  TK_NEWSLOT,     // <-
  TK_DOUBLE_COLON,
  TK_VARPARAMS,  // ...
  // keywords
  TK_LOCAL,
  TK_IF,
  TK_ELSE,
  TK_WHILE,
  TK_DO,
  TK_FOR,
  TK_FOREACH,
  TK_RETURN,
  TK_BREAK,
  TK_CONTINUE,
  TK_FUNCTION,
  TK_CLASS,
  TK_EXTENDS,
  TK_CONSTRUCTOR,
  TK_THIS,
  TK_BASE,
  TK_NULL,
  TK_TRUE,
  TK_FALSE,
  TK_TYPEOF,
  TK_INSTANCEOF,
  TK_IN,
  TK_DELETE,
  TK_CLONE,
  TK_RESUME,
  TK_YIELD,
  TK_TRY,
  TK_CATCH,
  TK_THROW,
  TK_SWITCH,
  TK_CASE,
  TK_DEFAULT,
  TK_STATIC,
  TK_ENUM,
  TK_CONST,
  TK___LINE__,
  TK___FILE__,
};

// Printable form of a token for messages.
std::string tokenText(int token);

class Lexer {
 public:
  explicit Lexer(std::string_view source);

  // Reads the next token into token(); false on a lexical error (see error()).
  bool next();

  int token() const { return _token; }
  // A line break came between the previous token and this one.
  bool newlineBefore() const { return _newlineBefore; }
  int line() const { return _tokLine; }
  int column() const { return _tokCol; }
  const std::string& text() const { return _text; }  // identifier or string value
  SQInteger integer() const { return _integer; }
  SQFloat real() const { return _float; }

  const std::string& error() const { return _error; }
  int errorLine() const { return _errLine; }
  int errorColumn() const { return _errCol; }

 private:
  int cur() const { return _pos < _src.size() ? static_cast<unsigned char>(_src[_pos]) : 0; }
  int peek(size_t ahead = 1) const {
    return _pos + ahead < _src.size() ? static_cast<unsigned char>(_src[_pos + ahead]) : 0;
  }
  void advance();
  bool fail(const char* message);
  bool readString(int delimiter, bool verbatim);
  bool readNumber();
  bool skipBlockComment();

  std::string_view _src;
  size_t _pos = 0;
  int _line = 1;
  int _col = 1;
  int _token = TK_EOF;
  bool _newlineBefore = false;
  int _tokLine = 1;
  int _tokCol = 1;
  std::string _text;
  SQInteger _integer = 0;
  SQFloat _float = 0;
  std::string _error;
  int _errLine = 0;
  int _errCol = 0;
};

}  // namespace Sq
