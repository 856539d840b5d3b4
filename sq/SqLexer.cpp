/*
 * Turns script text into tokens one at a time. Each next() call skips whitespace and comments,
 * records where the token starts, and sets _token, plus _text, _integer or _float for literals. In
 * this file only advance() moves the position, and it keeps the line and byte-column counts as it
 * goes. Every error goes through fail(), which stores the message and position and sets the token
 * to end of script. _newlineBefore tells the caller whether a line break was skipped before the
 * current token.
 */
#include "sq/SqLexer.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

namespace Sq {

namespace {

// Pairs a reserved word's spelling with its token code.
struct Keyword {
  std::string_view name;
  int token;
};

// Searched in order both to name tokens and to classify identifiers, so any word listed here can
// never come back as TK_IDENTIFIER.
constexpr Keyword kKeywords[] = {
    {"local", TK_LOCAL},
    {"if", TK_IF},
    {"else", TK_ELSE},
    {"while", TK_WHILE},
    {"do", TK_DO},
    {"for", TK_FOR},
    {"foreach", TK_FOREACH},
    {"return", TK_RETURN},
    {"break", TK_BREAK},
    {"continue", TK_CONTINUE},
    {"function", TK_FUNCTION},
    {"class", TK_CLASS},
    {"extends", TK_EXTENDS},
    {"constructor", TK_CONSTRUCTOR},
    {"this", TK_THIS},
    {"base", TK_BASE},
    {"null", TK_NULL},
    {"true", TK_TRUE},
    {"false", TK_FALSE},
    {"typeof", TK_TYPEOF},
    {"instanceof", TK_INSTANCEOF},
    {"in", TK_IN},
    {"delete", TK_DELETE},
    {"clone", TK_CLONE},
    {"resume", TK_RESUME},
    {"yield", TK_YIELD},
    {"try", TK_TRY},
    {"catch", TK_CATCH},
    {"throw", TK_THROW},
    {"switch", TK_SWITCH},
    {"case", TK_CASE},
    {"default", TK_DEFAULT},
    {"static", TK_STATIC},
    {"enum", TK_ENUM},
    {"const", TK_CONST},
    {"__LINE__", TK___LINE__},
    {"__FILE__", TK___FILE__},
};

// Only ASCII letters and underscore start a name, so "1a" lexes as the integer 1 followed by the
// identifier a.
bool isIdentStart(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool isDigit(int c) { return c >= '0' && c <= '9'; }
bool isIdentChar(int c) { return isIdentStart(c) || isDigit(c); }
// The -1 result is what the hex loops test to stop at the first non-hex character.
int hexValue(int c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

// Single-character tokens use their own character code (1 to 255), so they print as that
// character; keywords come from the table; other multi-character tokens have fixed spellings.
std::string tokenText(int token) {
  if (token == TK_EOF) return "end of script";
  if (token > 0 && token < 256) return std::string(1, static_cast<char>(token));
  for (const Keyword& k : kKeywords) {
    if (k.token == token) return std::string(k.name);
  }
  switch (token) {
    case TK_IDENTIFIER:
      return "identifier";
    case TK_STRING_LITERAL:
      return "string literal";
    case TK_INTEGER:
      return "integer";
    case TK_FLOAT:
      return "float";
    case TK_EQ:
      return "==";
    case TK_NE:
      return "!=";
    case TK_LE:
      return "<=";
    case TK_GE:
      return ">=";
    case TK_3WAYSCMP:
      return "<=>";
    case TK_AND:
      return "&&";
    case TK_OR:
      return "||";
    case TK_PLUSPLUS:
      return "++";
    case TK_MINUSMINUS:
      return "--";
    case TK_PLUSEQ:
      return "+=";
    case TK_MINUSEQ:
      return "-=";
    case TK_MULEQ:
      return "*=";
    case TK_DIVEQ:
      return "/=";
    case TK_MODEQ:
      return "%=";
    case TK_SHIFTL:
      return "<<";
    case TK_SHIFTR:
      return ">>";
    case TK_USHIFTR:
      return ">>>";
    case TK_NEWSLOT:
      return "<-";
    case TK_DOUBLE_COLON:
      return "::";
    case TK_VARPARAMS:
      return "...";
    default:
      return "token";
  }
}

Lexer::Lexer(std::string_view source) : _src(source) {}

// Does nothing at the end of the source, so extra calls there are harmless. Tabs and '\r' count as
// one column each, which is why columns are in bytes.
void Lexer::advance() {
  if (_pos >= _src.size()) return;
  if (_src[_pos] == '\n') {
    ++_line;
    _col = 1;
  } else {
    ++_col;
  }
  ++_pos;
}

// Records the position of the character where the problem was found, not the token start. It
// forces TK_EOF so a parser looping to the end stops, and returns false so callers can write
// return fail(...).
bool Lexer::fail(const char* message) {
  _error = message;
  _errLine = _line;
  _errCol = _col;
  _token = TK_EOF;
  return false;
}

bool Lexer::skipBlockComment() {
  advance();  // '/'
  advance();  // '*'
  for (;;) {
    int c = cur();
    if (c == 0) return fail("missing \"*/\" in comment");
    if (c == '\n') _newlineBefore = true;
    if (c == '*' && peek() == '/') {
      advance();
      advance();
      return true;
    }
    advance();
  }
}

// _newlineBefore is cleared once, then set by any newline skipped in the loop. The token start is
// re-read on every pass, so it marks the token itself and not the whitespace before it.
bool Lexer::next() {
  _newlineBefore = false;
  for (;;) {
    int c = cur();
    _tokLine = _line;
    _tokCol = _col;
    switch (c) {
      // A zero from cur() marks the end; every later call keeps returning end of script.
      case 0:
        _token = TK_EOF;
        return true;
      case '\n':
        _newlineBefore = true;
        advance();
        continue;
      case ' ':
      case '\t':
      case '\r':
      case '\f':
      case '\v':
        advance();
        continue;
      // The newline is left unread so the next pass sees it and sets _newlineBefore.
      case '#':
        while (cur() != 0 && cur() != '\n') advance();
        continue;
      case '/':
        if (peek() == '/') {
          while (cur() != 0 && cur() != '\n') advance();
          continue;
        }
        if (peek() == '*') {
          if (!skipBlockComment()) return false;
          continue;
        }
        // Reached only when neither comment form matched, so this is a lone '/' or "/=".
        advance();
        if (cur() == '=') {
          advance();
          _token = TK_DIVEQ;
        } else {
          _token = '/';
        }
        return true;
      case '=':
        advance();
        if (cur() == '=') {
          advance();
          _token = TK_EQ;
        } else {
          _token = '=';
        }
        return true;
      // "<=>" is tested inside the "<=" branch, so it wins over "<=". "a<-1" lexes as the new-slot
      // arrow; "a < -1" gives '<' and '-'.
      case '<':
        advance();
        if (cur() == '=') {
          advance();
          if (cur() == '>') {
            advance();
            _token = TK_3WAYSCMP;
          } else {
            _token = TK_LE;
          }
        } else if (cur() == '-') {
          advance();
          _token = TK_NEWSLOT;
        } else if (cur() == '<') {
          advance();
          _token = TK_SHIFTL;
        } else {
          _token = '<';
        }
        return true;
      case '>':
        advance();
        if (cur() == '=') {
          advance();
          _token = TK_GE;
        } else if (cur() == '>') {
          advance();
          if (cur() == '>') {
            advance();
            _token = TK_USHIFTR;
          } else {
            _token = TK_SHIFTR;
          }
        } else {
          _token = '>';
        }
        return true;
      case '!':
        advance();
        if (cur() == '=') {
          advance();
          _token = TK_NE;
        } else {
          _token = '!';
        }
        return true;
      // A verbatim string needs '"' right after '@'; a single quote there fails.
      case '@':
        advance();
        if (cur() != '"') return fail("'@' must be followed by a string");
        return readString('"', true);
      case '"':
      case '\'':
        return readString(c, false);
      case '{':
      case '}':
      case '(':
      case ')':
      case '[':
      case ']':
      case ';':
      case ',':
      case '?':
      case '^':
      case '~':
        advance();
        _token = c;
        return true;
      // Two dots are not special: ".." gives two '.' tokens. Only three dots form TK_VARPARAMS.
      case '.':
        advance();
        if (cur() == '.' && peek() == '.') {
          advance();
          advance();
          _token = TK_VARPARAMS;
        } else {
          _token = '.';
        }
        return true;
      case '&':
        advance();
        if (cur() == '&') {
          advance();
          _token = TK_AND;
        } else {
          _token = '&';
        }
        return true;
      case '|':
        advance();
        if (cur() == '|') {
          advance();
          _token = TK_OR;
        } else {
          _token = '|';
        }
        return true;
      case ':':
        advance();
        if (cur() == ':') {
          advance();
          _token = TK_DOUBLE_COLON;
        } else {
          _token = ':';
        }
        return true;
      case '*':
        advance();
        if (cur() == '=') {
          advance();
          _token = TK_MULEQ;
        } else {
          _token = '*';
        }
        return true;
      case '%':
        advance();
        if (cur() == '=') {
          advance();
          _token = TK_MODEQ;
        } else {
          _token = '%';
        }
        return true;
      case '-':
        advance();
        if (cur() == '=') {
          advance();
          _token = TK_MINUSEQ;
        } else if (cur() == '-') {
          advance();
          _token = TK_MINUSMINUS;
        } else {
          _token = '-';
        }
        return true;
      case '+':
        advance();
        if (cur() == '=') {
          advance();
          _token = TK_PLUSEQ;
        } else if (cur() == '+') {
          advance();
          _token = TK_PLUSPLUS;
        } else {
          _token = '+';
        }
        return true;
      default:
        // Numbers are checked before names because a digit can never start an identifier.
        if (isDigit(c)) return readNumber();
        if (isIdentStart(c)) {
          _text.clear();
          while (isIdentChar(cur())) {
            _text += static_cast<char>(cur());
            advance();
          }
          _token = TK_IDENTIFIER;
          for (const Keyword& k : kKeywords) {
            if (k.name == _text) {
              _token = k.token;
              break;
            }
          }
          return true;
        }
        // Any byte with no case above, and that is neither a digit nor a name start, ends lexing
        // here.
        return fail("unexpected character");
    }
  }
}

// Verbatim strings allow newlines, have no escapes and write the delimiter as a doubled delimiter:
// @"a""b" reads as a"b. The result is left in _text.
bool Lexer::readString(int delimiter, bool verbatim) {
  advance();  // opening delimiter
  _text.clear();
  for (;;) {
    int c = cur();
    if (c == 0) return fail("unfinished string");
    if (c == '\n' && !verbatim) return fail("newline in a constant");
    if (c == delimiter) {
      advance();
      if (verbatim && cur() == delimiter) {  // "" inside a verbatim string
        _text += static_cast<char>(delimiter);
        advance();
        continue;
      }
      break;
    }
    if (c == '\\' && !verbatim) {
      advance();
      int e = cur();
      char out = 0;
      switch (e) {
        case 't':
          out = '\t';
          break;
        case 'a':
          out = '\a';
          break;
        case 'b':
          out = '\b';
          break;
        case 'n':
          out = '\n';
          break;
        case 'r':
          out = '\r';
          break;
        case 'v':
          out = '\v';
          break;
        case 'f':
          out = '\f';
          break;
        case '0':
          out = '\0';
          break;
        case '\\':
          out = '\\';
          break;
        case '"':
          out = '"';
          break;
        case '\'':
          out = '\'';
          break;
        // Reads at most two hex digits, so "\x414" is the byte 0x41 followed by '4'. It continues
        // without another advance because the loop has already moved past the digits.
        case 'x': {
          advance();
          int value = 0, digits = 0;
          while (digits < 2 && hexValue(cur()) >= 0) {
            value = value * 16 + hexValue(cur());
            advance();
            ++digits;
          }
          if (digits == 0) return fail("hexadecimal number expected");
          _text += static_cast<char>(value);
          continue;
        }
        default:
          return fail("unrecognised escape char");
      }
      // Steps past the escape letter itself; the backslash was consumed above.
      advance();
      _text += out;
      continue;
    }
    _text += static_cast<char>(c);
    advance();
  }
  // A single-quoted literal must hold exactly one byte after escapes and becomes an integer
  // through signed char. So '\n' is 10, bytes above 127 turn negative, and '' or 'ab' fail.
  if (delimiter == '\'') {
    if (_text.size() != 1) return fail("invalid character");
    _integer = static_cast<signed char>(_text[0]);
    _token = TK_INTEGER;
    return true;
  }
  _token = TK_STRING_LITERAL;
  return true;
}

// Tries hex, then octal, then decimal or float. Whichever form matches, the caller sees TK_INTEGER
// or TK_FLOAT.
bool Lexer::readNumber() {
  // Integers wrap around on overflow, as the 64-bit literal arithmetic does.
  uint64_t value = 0;
  // At most 16 hex digits fit in 64 bits, so the accumulation cannot lose digits; the top bit set
  // becomes a negative SQInteger.
  if (cur() == '0' && (peek() == 'x' || peek() == 'X')) {
    advance();
    advance();
    int digits = 0;
    while (hexValue(cur()) >= 0) {
      if (++digits > 16) return fail("too many digits for an Hex number");
      value = value * 16 + static_cast<uint64_t>(hexValue(cur()));
      advance();
    }
    if (digits == 0) return fail("hexadecimal number expected");
    _integer = static_cast<SQInteger>(value);
    _token = TK_INTEGER;
    return true;
  }
  // Only a leading 0 followed by another digit is octal: "017" is 15 and "019" fails. A lone "0"
  // and "0.5" fall through to the decimal path.
  if (cur() == '0' && isDigit(peek())) {
    advance();
    while (isDigit(cur())) {
      if (cur() > '7') return fail("invalid octal number");
      value = value * 8 + static_cast<uint64_t>(cur() - '0');
      advance();
    }
    _integer = static_cast<SQInteger>(value);
    _token = TK_INTEGER;
    return true;
  }
  std::string digits;
  bool isFloat = false;
  while (isDigit(cur())) {
    digits += static_cast<char>(cur());
    advance();
  }
  // A dot followed by a second dot is left for the next token, so "1..." lexes as 1 and then
  // "...".
  if (cur() == '.' && peek() != '.') {
    isFloat = true;
    digits += '.';
    advance();
    while (isDigit(cur())) {
      digits += static_cast<char>(cur());
      advance();
    }
  }
  // The exponent takes an optional sign and needs at least one digit, so "1e" and "1e+" fail.
  if (cur() == 'e' || cur() == 'E') {
    isFloat = true;
    digits += 'e';
    advance();
    if (cur() == '+' || cur() == '-') {
      digits += static_cast<char>(cur());
      advance();
    }
    if (!isDigit(cur())) return fail("exponent expected");
    while (isDigit(cur())) {
      digits += static_cast<char>(cur());
      advance();
    }
  }
  // Plain decimal integers are accumulated mod 2^64 and then reinterpreted, so too many digits
  // wrap rather than fail.
  if (!isFloat) {
    for (char d : digits) value = value * 10 + static_cast<uint64_t>(d - '0');
    _integer = static_cast<SQInteger>(value);
    _token = TK_INTEGER;
    return true;
  }
  // The C locale's reading, whatever the process locale is.
  double d = 0;
  // from_chars ignores the process locale, so the point is always '.'.
  auto r = std::from_chars(digits.data(), digits.data() + digits.size(), d);
  // On this error from_chars leaves d untouched, so the code estimates the decimal magnitude
  // itself. The magnitude is the count of digits before the point, counted from the first nonzero
  // digit, plus the exponent.
  if (r.ec == std::errc::result_out_of_range) {
    // Decide between overflow and underflow from the decimal exponent.
    size_t e = digits.find('e');
    std::string_view mant(digits.data(), e == std::string::npos ? digits.size() : e);
    long exp10 = 0;
    if (e != std::string::npos) {
      std::string_view ex(digits.data() + e + 1, digits.size() - e - 1);
      bool neg = !ex.empty() && ex[0] == '-';
      if (!ex.empty() && (ex[0] == '-' || ex[0] == '+')) ex.remove_prefix(1);
      for (char ch : ex) {
        // Stops growing past 100000 so a long exponent cannot overflow a long; any value that size
        // already decides the outcome.
        if (exp10 < 100000) exp10 = exp10 * 10 + (ch - '0');
      }
      if (neg) exp10 = -exp10;
    }
    // Example: "0.001e-400" gives firstNonZero 4 and point 1, so -3 + -400 = -403 and the result
    // underflows to 0.0. "123e400" gives 3 + 400 = 403 and overflows to infinity.
    size_t firstNonZero = mant.find_first_not_of("0.");
    size_t point = mant.find('.');
    if (point == std::string_view::npos) point = mant.size();
    long magnitude = firstNonZero == std::string_view::npos
                         ? -1000000
                         : (firstNonZero < point ? static_cast<long>(point - firstNonZero)
                                                 : -static_cast<long>(firstNonZero - point)) +
                               exp10;
    d = magnitude > 0 ? std::numeric_limits<double>::infinity() : 0.0;
  }
  // Beyond the float range the conversion is not defined: saturate to infinity.
  if (d > std::numeric_limits<SQFloat>::max())
    _float = std::numeric_limits<SQFloat>::infinity();
  else
    _float = static_cast<SQFloat>(d);
  // Float literals are always non-negative here because a minus sign is lexed as a separate token.
  _token = TK_FLOAT;
  return true;
}

}  // namespace Sq
