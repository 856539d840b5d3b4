/*
 * Turns preprocessor-style source into a CppTree, edits the tree in place and prints it back as
 * text. parse passes one Parse record to parse_, which takes the source a line at a time, carries
 * the comment and string state from line to line, and hands each recognised directive to
 * parseBlock, parseOneliner or parseLineDirective. The text after a directive keyword is parsed by
 * parseLine into its own line tree, using the same shared state. A block node's children are its
 * condition line tree, a branch, then for each "#elif", "#else" or "#endif" a marker node, that
 * marker's line tree and, except after "#endif", a branch; so children at index 0, 3, 6 … are line
 * trees. print, removeContent_ and resolve_asDefUndef all rely on that layout, and get prints
 * twice: once to measure, once to write.
 */
#include "jy/render/CppTree.h"

#include <cstring>

#include "jy/base/Fatal.h"

namespace Jy {

// The cursors of one parse. A directive line's rest is parsed as its own
// source with the same lexical state and messages, so a comment or string
// opened there continues on the lines after it.
struct CppTree::Parse {
  // Source text not yet split into lines; inside parseLine it is empty, so the nested parse ends
  // with the directive line.
  ConstString source;
  // The unparsed rest of the current line, line feed included; empty means the next line must be
  // fetched.
  ConstString line;
  // A reference, so a comment or string opened inside a directive's line tree is still open when
  // the outer parse resumes.
  State& state;
  TextFileMessages& messages;
};

namespace {

// A directive keyword with its byte count, so matching needs no strlen.
struct Keyword {
  const char* text;
  std::int32_t length;
};

constexpr Keyword kIfdef{"#ifdef", 6};
constexpr Keyword kIfndef{"#ifndef", 7};
constexpr Keyword kIf{"#if", 3};
constexpr Keyword kEndif{"#endif", 6};
constexpr Keyword kElse{"#else", 5};
constexpr Keyword kElif{"#elif", 5};
constexpr Keyword kDefine{"#define", 7};
constexpr Keyword kUndef{"#undef", 6};
constexpr Keyword kWarning{"#warning", 8};
constexpr Keyword kError{"#error", 6};
constexpr Keyword kPragma{"#pragma", 7};
constexpr Keyword kLine{"#line", 5};

bool isSpaceOrTab(char c) { return c == ' ' || c == '\t'; }
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Advances a view by n bytes; the caller keeps n within the view's length.
void consume(ConstString& text, std::int32_t n) {
  text.data += n;
  text.length -= n;
}

// A keyword counts when written exactly and followed by nothing or by a tab,
// line feed, carriage return or space.
bool startsWithKeyword(const PureString& text, const Keyword& keyword) {
  // Example: "#ifdef FOO" matches kIfdef, while "#ifdefFOO" matches nothing and stays plain text.
  if (text.length < keyword.length || std::memcmp(text.data, keyword.text, keyword.length) != 0) return false;
  return text.length == keyword.length || isBlank(text.data[keyword.length]);
}

// What follows a conditional or one-line keyword must begin with a tab or space.
bool hasParameter(const PureString& rest) { return rest.length > 0 && isSpaceOrTab(rest.data[0]); }

// -1 when the view is empty or lacks the byte, otherwise the offset of its first occurrence.
std::int32_t indexOf(const PureString& text, char c) {
  if (text.length <= 0) return -1;
  const void* hit = std::memchr(text.data, c, static_cast<std::size_t>(text.length));
  return hit == nullptr ? -1 : static_cast<std::int32_t>(static_cast<const char*>(hit) - text.data);
}

std::int32_t indexOfCommentEnd(const PureString& text) {
  for (std::int32_t i = 0; i + 1 < text.length; ++i) {
    if (text.data[i] == '*' && text.data[i + 1] == '/') return i;
  }
  return -1;
}

// Strips matching bytes from both ends; an all-matching view comes back with length 0.
ConstString trimmed(ConstString text, bool (*strip)(char)) {
  while (text.length > 0 && strip(text.data[0])) consume(text, 1);
  while (text.length > 0 && strip(text.data[text.length - 1])) --text.length;
  return text;
}

// Only the keyword-printing branch of print calls this. Empty, Sequence, Text and Comment return
// earlier there, so they never need the "" fallback.
const char* keywordOf(CppTree::Type type) {
  switch (type) {
    case CppTree::Define:
      return "#define";
    case CppTree::Undef:
      return "#undef";
    case CppTree::If:
      return "#if";
    case CppTree::Ifdef:
      return "#ifdef";
    case CppTree::Ifndef:
      return "#ifndef";
    case CppTree::Else:
      return "#else";
    case CppTree::Elif:
      return "#elif";
    case CppTree::Endif:
      return "#endif";
    case CppTree::Warning:
      return "#warning";
    case CppTree::Error:
      return "#error";
    case CppTree::Line:
      return "#line";
    case CppTree::Pragma:
      return "#pragma";
    default:
      return "";
  }
}

// Else, Elif and Endif are not blocks: they only mark branch boundaries inside a block's children.
bool isBlock(CppTree::Type type) {
  return type == CppTree::If || type == CppTree::Ifdef || type == CppTree::Ifndef;
}

// Line is left out because it prints its own line end from its data.
bool isOneliner(CppTree::Type type) {
  return type == CppTree::Define || type == CppTree::Undef || type == CppTree::Warning ||
         type == CppTree::Error || type == CppTree::Pragma;
}

}  // namespace

// ---------------------------------------------------------------- structure

CppTree& CppTree::operator=(const CppTree& other) {
  // Guards self-assignment, since deleteChildren would otherwise destroy the children about to be
  // copied.
  if (&other == this) return *this;
  deleteChildren();
  type = other.type;
  data = other.data;
  line = other.line;
  // Only the content is copied; previous, next and parent stay, so the node keeps its place in its
  // own tree.
  for (const CppTree* child = other.firstChild; child != nullptr; child = child->next) {
    appendChild(new CppTree(*child));
  }
  return *this;
}

void CppTree::deleteChildren() {
  CppTree* child = firstChild;
  while (child != nullptr) {
    // The next pointer is saved first because deleting the child frees it, and each child's
    // destructor frees its own subtree.
    CppTree* following = child->next;
    delete child;
    child = following;
  }
  firstChild = nullptr;
  lastChild = nullptr;
}

// The child must not be linked anywhere else: its old links are overwritten, not unlinked.
void CppTree::appendChild(CppTree* child) {
  child->parent = this;
  child->previous = lastChild;
  child->next = nullptr;
  if (lastChild != nullptr) {
    lastChild->next = child;
  } else {
    firstChild = child;
  }
  lastChild = child;
}

void CppTree::prependChild(CppTree* child) {
  child->parent = this;
  child->previous = nullptr;
  child->next = firstChild;
  if (firstChild != nullptr) {
    firstChild->previous = child;
  } else {
    lastChild = child;
  }
  firstChild = child;
}

// The detached child keeps its own subtree and is now owned by the caller.
void CppTree::unlinkChild(CppTree* child) {
  if (child->previous != nullptr) {
    child->previous->next = child->next;
  } else {
    firstChild = child->next;
  }
  if (child->next != nullptr) {
    child->next->previous = child->previous;
  } else {
    lastChild = child->previous;
  }
  child->parent = nullptr;
  child->previous = nullptr;
  child->next = nullptr;
}

void CppTree::deleteChild(CppTree* child) {
  unlinkChild(child);
  delete child;
}

// Moves the byte buffer by hand, so the other node ends up with no bytes, no children and type
// Empty, and deleting it frees nothing that was moved.
void CppTree::takeContentOf(CppTree& other) {
  type = other.type;
  data.destroy();
  data.items = other.data.items;
  data.count = other.data.count;
  data.capacity = other.data.capacity;
  other.data.items = nullptr;
  other.data.count = 0;
  other.data.capacity = 0;
  line = other.line;
  // Any children this node still had must already be deleted or held elsewhere, because these
  // pointers are overwritten.
  firstChild = other.firstChild;
  lastChild = other.lastChild;
  other.firstChild = nullptr;
  other.lastChild = nullptr;
  other.type = Empty;
  // Re-parents the moved children; this node's own previous, next and parent are not touched.
  for (CppTree* child = firstChild; child != nullptr; child = child->next) child->parent = this;
}

void CppTree::setData(PureString bytes) {
  data.destroy();
  appendData(bytes);
}

void CppTree::appendData(PureString bytes) {
  if (bytes.length <= 0) return;
  // Summed in 64 bits so that count + length cannot overflow before the limit check.
  const std::int64_t needed = std::int64_t{data.count} + bytes.length;
  if (needed > INT32_MAX) JY_FATAL("preprocessor text too long");
  if (needed > data.capacity) {
    // Runs of text grow line by line: doubling keeps that linear.
    const std::int64_t doubled = std::int64_t{data.capacity} * 2;
    // Example: capacity 16, count 14, appending 5 gives needed 19 and doubled 32, so 32 is
    // reserved. With capacity 0, doubled is 0 and exactly the needed size is reserved.
    data.reserve(static_cast<std::int32_t>(doubled > needed && doubled <= INT32_MAX ? doubled : needed));
  }
  std::memcpy(data.items + data.count, bytes.data, static_cast<std::size_t>(bytes.length));
  data.count = static_cast<std::int32_t>(needed);
}

CppTree* CppTree::add() {
  // A node that is not a sequence yet moves its own content into a new first child, so earlier
  // pieces stay ahead of the new one; an empty node leaves an Empty child that simplify later
  // removes.
  if (type != Sequence) {
    auto* moved = new CppTree;
    moved->takeContentOf(*this);
    type = Sequence;
    appendChild(moved);
  }
  auto* child = new CppTree;
  appendChild(child);
  return child;
}

void CppTree::addPiece(Type kind, PureString piece) {
  if (piece.length <= 0) return;
  // A piece joins the run it continues: this node's own bytes, or the last child of a sequence
  // when it is the same kind.
  if (type == kind) {
    appendData(piece);
  } else if (type == Sequence && lastChild != nullptr && lastChild->type == kind) {
    lastChild->appendData(piece);
  } else if (type == Empty && firstChild == nullptr) {
    type = kind;
    setData(piece);
  } else {
    CppTree* child = add();
    child->type = kind;
    child->setData(piece);
  }
}

void CppTree::addText(PureString text) { addPiece(Text, text); }

void CppTree::addComment(PureString comment) { addPiece(Comment, comment); }

// ---------------------------------------------------------------- parsing

bool CppTree::parse(ConstString source, TextFileMessages& messages) {
  // A negative length is treated as empty input.
  if (source.length < 0) source.length = 0;
  State state = Code;
  // The line cursor starts empty, so the first pass through parse_ fetches the first line.
  Parse p{source, ConstString(source.data, 0), state, messages};
  const ParseResult result = parse_(p, 0);
  // A closing directive at top level matches no opening one, so it is reported and the parse
  // fails.
  if (result == ReachedEndif || result == ReachedElse || result == ReachedElif) messages.add("error");
  return result == EndOfInput;
}

// The first directive in an empty node takes that node itself; otherwise the directive becomes a
// new last child.
CppTree* CppTree::directiveNode() { return type == Empty && firstChild == nullptr ? this : add(); }

CppTree::ParseResult CppTree::parse_(Parse& p, std::int32_t depth) {
  // Only the type is reset; callers always pass a node with no children.
  type = Empty;
  // Depth grows by one for each block branch and each line tree, so this bounds the recursion of
  // parse_.
  if (depth > kMaxNesting) {
    p.messages.add("nesting too deep");
    return Failed;
  }
  // True at the start of a line (a directive line's rest counts as one) and
  // right after a comment or string that closed on it: the places where a
  // directive may stand.
  bool directivePlace = true;
  for (;;) {
    if (p.line.length <= 0) {
      if (p.source.length <= 0) return EndOfInput;
      // Example: source "a\nb" gives the line "a\n" (n = 2), then "b" (n = 1), because the last
      // line may lack a line feed.
      const std::int32_t end = indexOf(p.source, '\n');
      const std::int32_t n = end >= 0 ? end + 1 : p.source.length;
      p.line = ConstString(p.source.data, n);
      consume(p.source, n);
      // Only lines taken from the source advance the message line; a directive's line tree never
      // does.
      p.messages.nextLine();
      directivePlace = true;
    }

    if (p.state == InString) {
      // The string ends at the next double quote; if the line has none, the whole line, line feed
      // included, stays inside the string.
      const std::int32_t quote = indexOf(p.line, '"');
      if (quote < 0) {
        addText(p.line);
        consume(p.line, p.line.length);
        continue;
      }
      addText(PureString(p.line.data, quote + 1));
      consume(p.line, quote + 1);
      p.state = Code;
      directivePlace = true;
      continue;
    }

    if (p.state == InComment) {
      const std::int32_t end = indexOfCommentEnd(p.line);
      if (end < 0) {
        addComment(p.line);
        consume(p.line, p.line.length);
        continue;
      }
      addComment(PureString(p.line.data, end + 2));
      consume(p.line, end + 2);
      p.state = Code;
      directivePlace = true;
      continue;
    }

    if (directivePlace) {
      directivePlace = false;
      std::int32_t spaces = 0;
      while (spaces < p.line.length && isSpaceOrTab(p.line.data[spaces])) ++spaces;
      addText(PureString(p.line.data, spaces));
      consume(p.line, spaces);
      // Three bytes is the shortest keyword, "#if"; a '#' line matching no keyword falls through
      // and is kept as code text, as "#include" is.
      if (p.line.length >= 3 && p.line.data[0] == '#') {
        const PureString at = p.line;
        Type block = Empty;
        Keyword blockKeyword{};
        if (startsWithKeyword(at, kIfdef)) {
          block = Ifdef;
          blockKeyword = kIfdef;
        } else if (startsWithKeyword(at, kIfndef)) {
          block = Ifndef;
          blockKeyword = kIfndef;
        } else if (startsWithKeyword(at, kIf)) {
          block = If;
          blockKeyword = kIf;
        }
        if (block != Empty) {
          if (!parseBlock(p, blockKeyword.length, block, depth)) return Failed;
          continue;
        }
        // The keyword is consumed but its rest is left in the line, so the enclosing parseBlock
        // can parse it as the marker's line tree.
        if (startsWithKeyword(at, kEndif)) {
          consume(p.line, kEndif.length);
          return ReachedEndif;
        }
        if (startsWithKeyword(at, kElse)) {
          consume(p.line, kElse.length);
          return ReachedElse;
        }
        if (startsWithKeyword(at, kElif)) {
          consume(p.line, kElif.length);
          return ReachedElif;
        }
        static constexpr struct {
          Keyword keyword;
          Type type;
        } kOneliners[] = {
            {kDefine, Define}, {kUndef, Undef}, {kWarning, Warning}, {kError, Error}, {kPragma, Pragma},
        };
        bool handled = false;
        for (const auto& oneliner : kOneliners) {
          if (!startsWithKeyword(at, oneliner.keyword)) continue;
          if (!parseOneliner(p, oneliner.keyword.length, oneliner.type, depth)) return Failed;
          handled = true;
          break;
        }
        if (handled) continue;
        if (startsWithKeyword(at, kLine)) {
          if (!parseLineDirective(p, kLine.length)) return Failed;
          continue;
        }
      }
    }

    // Code: text up to the next comment or string, or to the line's end.
    std::int32_t i = 0;
    const std::int32_t n = p.line.length;
    for (; i < n; ++i) {
      const char c = p.line.data[i];
      if (c == '"') break;
      if (c == '/' && i + 1 < n && (p.line.data[i + 1] == '*' || p.line.data[i + 1] == '/')) break;
    }
    addText(PureString(p.line.data, i));
    consume(p.line, i);
    // Nothing special was found: the whole line was code, and the loop fetches the next line.
    if (p.line.length == 0) continue;
    if (p.line.data[0] == '"') {
      addText(PureString(p.line.data, 1));
      consume(p.line, 1);
      p.state = InString;
    } else if (p.line.data[1] == '*') {
      addComment(PureString(p.line.data, 2));
      consume(p.line, 2);
      p.state = InComment;
    } else {
      // A line comment runs to the line's end, its line feed included.
      addComment(p.line);
      consume(p.line, p.line.length);
    }
  }
}

CppTree* CppTree::parseLine(Parse& p, ConstString lineText, std::int32_t depth) {
  // The line feed and carriage return are dropped from the line tree; print puts back a single
  // "\n". Example: " X 1\r\n" becomes " X 1".
  if (lineText.length > 0 && lineText.data[lineText.length - 1] == '\n') --lineText.length;
  if (lineText.length > 0 && lineText.data[lineText.length - 1] == '\r') --lineText.length;
  Parse alone{ConstString(lineText.data, 0), lineText, p.state, p.messages};
  auto* tree = new CppTree;
  // Parsed into a separate tree, so a failure leaves this node untouched and the partial tree is
  // deleted.
  const ParseResult result = tree->parse_(alone, depth + 1);
  if (result == EndOfInput) return tree;
  delete tree;
  // A block's closing directive inside a directive line closes nothing: say
  // so, rather than failing without a word.
  if (result != Failed) p.messages.add("error");
  return nullptr;
}

bool CppTree::parseOneliner(Parse& p, std::int32_t keywordLength, Type directive, std::int32_t depth) {
  const ConstString rest(p.line.data + keywordLength, p.line.length - keywordLength);
  // A parameter must be set off by a tab or space: a bare "#define\n" has the rest "\n" and is
  // refused.
  if (!hasParameter(rest)) {
    p.messages.add("parameter expected");
    return false;
  }
  // The whole line is consumed first, so after the line tree is parsed the outer loop fetches the
  // next source line.
  consume(p.line, p.line.length);
  CppTree* lineTree = parseLine(p, rest, depth);
  if (lineTree == nullptr) return false;
  // The node is taken only after the line tree parsed, so a failed directive adds nothing to the
  // tree.
  CppTree* node = directiveNode();
  node->type = directive;
  node->appendChild(lineTree);
  return true;
}

bool CppTree::parseBlock(Parse& p, std::int32_t keywordLength, Type directive, std::int32_t depth) {
  const ConstString rest(p.line.data + keywordLength, p.line.length - keywordLength);
  if (!hasParameter(rest)) {
    p.messages.add("parameter expected");
    return false;
  }
  // The opening line is recorded before the branches advance the message line; resolve_asDefUndef
  // uses it in its message.
  const std::int32_t openingLine = p.messages.line;
  consume(p.line, p.line.length);
  CppTree* condition = parseLine(p, rest, depth);
  if (condition == nullptr) return false;
  CppTree* node = directiveNode();
  node->type = directive;
  node->line = openingLine;
  node->appendChild(condition);

  // Appends the marker and the line tree of the directive that ended a branch.
  auto closeBranch = [&](Type marker) {
    // When parse_ returns a marker, p.line holds what follows that marker's keyword.
    const ConstString markerRest = p.line;
    consume(p.line, p.line.length);
    CppTree* markerLine = parseLine(p, markerRest, depth);
    if (markerLine == nullptr) return false;
    // The marker node carries no bytes: print writes its keyword from its type, and its line tree
    // follows it as the next child.
    auto* markerNode = new CppTree;
    markerNode->type = marker;
    node->appendChild(markerNode);
    node->appendChild(markerLine);
    return true;
  };

  for (;;) {
    // Each branch is a fresh child parsed from the shared cursors, so it consumes the following
    // source lines.
    auto* branch = new CppTree;
    node->appendChild(branch);
    switch (branch->parse_(p, depth + 1)) {
      // Running out of input inside a block means the block was never closed.
      case EndOfInput:
        p.messages.add("error");
        return false;
      case Failed:
        return false;
      case ReachedElif:
        // "#elif" needs a condition set off by a blank, just like the opening directive.
        if (!hasParameter(p.line)) {
          p.messages.add("parameter expected");
          return false;
        }
        if (!closeBranch(Elif)) return false;
        continue;
      case ReachedElse: {
        if (!closeBranch(Else)) return false;
        auto* elseBranch = new CppTree;
        node->appendChild(elseBranch);
        const ParseResult result = elseBranch->parse_(p, depth + 1);
        if (result == Failed) return false;
        // After "#else" only "#endif" may follow; another "#else" or an "#elif" is an error.
        if (result != ReachedEndif) {
          p.messages.add("error");
          return false;
        }
        return closeBranch(Endif);
      }
      case ReachedEndif:
        return closeBranch(Endif);
    }
  }
}

bool CppTree::parseLineDirective(Parse& p, std::int32_t keywordLength) {
  const ConstString rest(p.line.data + keywordLength, p.line.length - keywordLength);
  consume(p.line, p.line.length);
  CppTree* node = directiveNode();
  node->type = Line;
  // The data keeps the rest with its line feed, so print writes "#line" and this data with no
  // added line end.
  node->setData(rest);

  ConstString work = trimmed(rest, isSpaceOrTab);
  std::int32_t number = 0;
  // A false answer from echopS32 is reported as a missing parameter and fails the parse.
  if (!work.echopS32(work, number)) {
    p.messages.add("parameter expected");
    return false;
  }
  p.messages.line = number;
  ConstString name = trimmed(work, isBlank);
  // At most one double quote is stripped from each end of the trimmed name.
  if (name.length > 0 && name.data[0] == '"') {
    ++name.data;
    --name.length;
  }
  if (name.length > 0 && name.data[name.length - 1] == '"') --name.length;
  p.messages.fileName = PureString(name.data != nullptr ? name.data : "", name.length);
  return true;
}

// ---------------------------------------------------------------- printing

// Counts the printed bytes, and writes them too when given a buffer.
struct CppTree::Printer {
  // Null while measuring: put then only counts bytes.
  char* out;
  // 64 bits, so get can compare the printed size with INT32_MAX without overflow.
  std::int64_t length = 0;

  void put(const char* bytes, std::int32_t n) {
    if (n <= 0) return;
    if (out != nullptr) std::memcpy(out + length, bytes, static_cast<std::size_t>(n));
    length += n;
  }
  void put(const char* cstring) { put(cstring, static_cast<std::int32_t>(std::strlen(cstring))); }
};

// A directive standing in another directive's line tree shares that line, and
// its line end with it.
void CppTree::print(Printer& printer, bool inLine) const {
  switch (type) {
    case Empty:
      return;
    case Text:
    case Comment:
      printer.put(data.items, data.count);
      return;
    // The original spacing and line end come from the data.
    case Line:
      printer.put(kLine.text, kLine.length);
      printer.put(data.items, data.count);
      return;
    case Sequence:
      for (const CppTree* child = firstChild; child != nullptr; child = child->next)
        child->print(printer, inLine);
      return;
    default:
      break;
  }
  // Example: "#ifdef A\nx\n#endif\n" prints as "#ifdef", " A", "\n", "x\n", "#endif", "" and "\n":
  // the condition line tree, one line end, the branch, the marker with its empty line tree, and a
  // final line end.
  printer.put(keywordOf(type));
  std::int32_t index = 0;
  for (const CppTree* child = firstChild; child != nullptr; child = child->next, ++index) {
    // Line trees are printed inline, so a one-line directive inside them adds no line end of its
    // own; branches keep the caller's flag.
    const bool lineTree = isOneliner(type) || (isBlock(type) && index % 3 == 0);
    child->print(printer, lineTree || inLine);
    // The directive lines of a block gave their line ends to nothing else.
    if (isBlock(type) && index % 3 == 0) printer.put("\n", 1);
  }
  // Marker nodes have no children and are not one-liners, so they print their keyword only.
  if (isOneliner(type) && !inLine) printer.put("\n", 1);
}

void CppTree::get(DynamicArray<char>& out) const {
  Printer measure{nullptr};
  print(measure, false);
  // The measuring pass and the writing pass walk the same tree, so the lengths agree and the
  // reserved space is exact.
  const std::int64_t total = std::int64_t{out.count} + measure.length;
  if (total > INT32_MAX) JY_FATAL("printed preprocessor text too long");
  out.reserve(static_cast<std::int32_t>(total));
  // Writing starts after the existing bytes, so the printed text is appended.
  Printer writer{out.items + out.count};
  print(writer, false);
  out.count = static_cast<std::int32_t>(total);
}

void CppTree::get(String& out) const {
  Printer measure{nullptr};
  print(measure, false);
  if (measure.length > INT32_MAX) JY_FATAL("printed preprocessor text too long");
  // Sized by the measuring pass, so the write fills the string exactly.
  out.allocate(static_cast<std::int32_t>(measure.length));
  Printer writer{out.writableData()};
  print(writer, false);
}

// ---------------------------------------------------------------- editing

void CppTree::keepOnlyLineEnds() {
  std::int32_t lineEnds = 0;
  for (std::int32_t i = 0; i < data.count; ++i) lineEnds += data.items[i] == '\n' ? 1 : 0;
  type = Text;
  data.resize(lineEnds);
  for (std::int32_t i = 0; i < lineEnds; ++i) data.items[i] = '\n';
}

void CppTree::removeContent(bool keepLines) { removeContent_(keepLines, false); }

void CppTree::removeContent_(bool keepLines, bool inLine) {
  // The inLine flag marks line trees and what is inside them: their content goes, and no line end
  // is added for them.
  switch (type) {
    case Sequence:
      for (CppTree* child = firstChild; child != nullptr; child = child->next)
        child->removeContent_(keepLines, inLine);
      return;
    case Text:
    case Comment:
      if (keepLines) {
        keepOnlyLineEnds();
      } else {
        type = Empty;
        data.destroy();
      }
      return;
    // A marker stood for a line of its own, which becomes a single line end. If the enclosing
    // block turns Empty, nothing of it is printed.
    case Else:
    case Elif:
    case Endif:
      type = Text;
      setData("\n");
      return;
    // "#line" lines are kept as they are.
    case Empty:
    case Line:
      return;
    default:
      break;
  }
  std::int32_t index = 0;
  for (CppTree* child = firstChild; child != nullptr; child = child->next, ++index) {
    // Example, keepLines: "#ifdef A\nx\n#endif\n" becomes "\n", an empty condition, "\n" from
    // "x\n", "\n" from the marker and an empty line tree: three lines, three line ends.
    child->removeContent_(keepLines, inLine || isOneliner(type) || (isBlock(type) && index % 3 == 0));
  }
  if (keepLines && !inLine) {
    // The directive line itself stays as a line end.
    type = Sequence;
    auto* lineEnd = new CppTree;
    lineEnd->type = Text;
    lineEnd->setData("\n");
    prependChild(lineEnd);
  } else {
    // When Empty, the cleared children remain but print never visits them.
    type = Empty;
  }
}

void CppTree::convertCommentsToSpace(bool keepLines) {
  if (type == Comment) {
    if (keepLines) {
      keepOnlyLineEnds();
    } else {
      type = Text;
      setData(" ");
    }
    return;
  }
  // Only sequences and blocks are descended, so comments inside one-line directives' line trees
  // stay; a block's condition and marker line trees are converted.
  if (type != Sequence && !isBlock(type)) return;
  for (CppTree* child = firstChild; child != nullptr; child = child->next)
    child->convertCommentsToSpace(keepLines);
}

bool CppTree::mergeTextNodes() {
  bool changed = false;
  if (type == Sequence) {
    for (CppTree* child = firstChild; child != nullptr; child = child->next) {
      // Folds each run of adjacent Text children into the first of them; the inner loop repeats
      // until the next child is not text.
      while (child->type == Text && child->next != nullptr && child->next->type == Text) {
        CppTree* following = child->next;
        child->appendData(following->text());
        deleteChild(following);
        changed = true;
      }
    }
  } else if (!isBlock(type)) {
    return false;
  }
  // Descends into every child, including block line trees and branches.
  for (CppTree* child = firstChild; child != nullptr; child = child->next) changed |= child->mergeTextNodes();
  return changed;
}

bool CppTree::removeUnnecessaryNodes() {
  bool changed = false;
  for (;;) {
    // A block's children keep their places, since print and resolve_asDefUndef count positions, so
    // only their insides are simplified.
    if (isBlock(type)) {
      for (CppTree* child = firstChild; child != nullptr; child = child->next) {
        changed |= child->removeUnnecessaryNodes();
      }
      return changed;
    }
    // Empty children are dropped only from sequences.
    if (type != Sequence) return changed;
    if (firstChild == nullptr) {
      type = Empty;
      return true;
    }
    if (firstChild == lastChild) {
      // A sequence of one is that one; judge it again under its own type.
      CppTree* only = firstChild;
      // The only child is detached before takeContentOf overwrites these pointers, and it is left
      // empty so deleting it frees nothing moved.
      firstChild = nullptr;
      lastChild = nullptr;
      takeContentOf(*only);
      delete only;
      changed = true;
      continue;
    }
    CppTree* child = firstChild;
    while (child != nullptr) {
      CppTree* following = child->next;
      // A child emptied by its own recursion is only removed on a later pass, which simplify
      // provides.
      if (child->type == Empty) {
        deleteChild(child);
        changed = true;
      } else {
        changed |= child->removeUnnecessaryNodes();
      }
      child = following;
    }
    return changed;
  }
}

void CppTree::simplify() {
  for (;;) {
    const bool merged = mergeTextNodes();
    const bool removed = removeUnnecessaryNodes();
    // One pass can expose more work, such as a sequence reduced to a single child, so passes
    // repeat until neither changes anything.
    if (!merged && !removed) return;
  }
}

bool CppTree::resolve_asDefUndef(ConstString name, bool defined, bool keepLines, TextFileMessages& messages) {
  for (;;) {
    // "#if" conditions are not evaluated, but its branches may contain blocks on the name.
    if (type == Sequence || type == If) break;
    // Text, comments and one-line directives cannot contain blocks, so the walk stops there.
    if (type != Ifdef && type != Ifndef) return true;

    // The condition compared without its comments and surrounding blanks.
    ConstString condition("", 0);
    CppTree scratch;
    if (firstChild != nullptr) {
      scratch = *firstChild;
      scratch.convertCommentsToSpace(false);
      scratch.simplify();
      condition = trimmed(scratch.text(), isBlank);
    }
    if (condition != PureString(name.data != nullptr ? name.data : "", name.length)) break;

    // Example: "#ifndef" with defined true gives false == true, so its first branch is not taken.
    const bool taken = (type == Ifdef) == defined;
    // Children: condition, first branch, then marker, line tree, branch ...
    CppTree* firstBranch = firstChild != nullptr ? firstChild->next : nullptr;
    CppTree* marker = firstBranch != nullptr ? firstBranch->next : nullptr;
    CppTree* kept = nullptr;
    if (taken) {
      kept = firstBranch;
    } else if (marker != nullptr && marker->type == Elif) {
      // Which branch stays depends on the "#elif" condition, which is
      // never evaluated here.
      messages.line = line;
      messages.add("cannot decide an \"#elif\" after a resolved \"#ifdef\" or \"#ifndef\"");
      return false;
    } else if (marker != nullptr && marker->type == Else && marker->next != nullptr) {
      // Skips the "#else" marker and its line tree (indices 2 and 3) to the branch at index 4.
      kept = marker->next->next;
    }

    if (keepLines) {
      // Neither branch is taken, for instance "#ifdef" with no "#else" on an undefined name: the
      // whole block becomes line ends.
      if (kept == nullptr) {
        removeContent(true);
      } else {
        type = Sequence;
        data.destroy();
        std::int32_t index = 0;
        // Every child but the kept branch is reduced to line ends; line trees are passed as inline
        // so they add none for themselves.
        for (CppTree* child = firstChild; child != nullptr; child = child->next, ++index) {
          if (child != kept) child->removeContent_(true, index % 3 == 0);
        }
        auto* lineEnd = new CppTree;
        lineEnd->type = Text;
        lineEnd->setData("\n");
        // This line end stands for the opening directive's line.
        prependChild(lineEnd);
      }
      break;
    }
    if (kept == nullptr) {
      type = Empty;
      data.destroy();
      deleteChildren();
      return true;
    }
    // The kept branch is detached before the other children are deleted, then its content replaces
    // this node.
    unlinkChild(kept);
    deleteChildren();
    takeContentOf(*kept);
    delete kept;
    // The kept branch may itself be a block on the same name: judge this
    // node again under its new type.
  }
  for (CppTree* child = firstChild; child != nullptr; child = child->next) {
    if (!child->resolve_asDefUndef(name, defined, keepLines, messages)) return false;
  }
  return true;
}

}  // namespace Jy
