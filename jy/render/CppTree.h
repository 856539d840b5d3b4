#pragma once

#include <cstdint>

#include "jy/containers/DynamicArray.h"
#include "jy/core/Log.h"
#include "jy/core/String.h"

namespace Jy {

// Source text in the line syntax of the C preprocessor, held as a tree of text
// runs, comments, directive lines and conditional blocks. It edits such text
// without evaluating it: "#ifdef" and "#ifndef" blocks are decided for one
// macro name at a time, comments can become white space, and the tree prints
// back as text. Macros are never expanded and "#if" conditions never
// evaluated; an include line is plain text.
//
// Every node owns its children and its bytes. A tree and its messages belong to
// one thread at a time.
class CppTree {
 public:
  enum Type : std::int32_t {
    Empty = 0,
    Sequence = 1,
    Text = 2,
    Comment = 3,
    Define = 4,
    Undef = 5,
    If = 6,
    Ifdef = 7,
    Ifndef = 8,
    Else = 9,
    Elif = 10,
    Endif = 11,
    Warning = 12,
    Error = 13,
    Line = 14,
    Pragma = 15,
  };

  // The lexical state carried from one line to the next during a parse.
  enum State : std::int32_t {
    Code = 0,
    InComment = 1,
    InString = 2,
  };

  // How parse_ ended.
  enum ParseResult : std::int32_t {
    EndOfInput = 0,
    ReachedEndif = 1,
    ReachedElse = 2,
    ReachedElif = 3,
    Failed = 4,
  };

  // Conditional blocks and directive line trees nest at most this deep:
  // deeper text fails to parse instead of exhausting the stack.
  static constexpr std::int32_t kMaxNesting = 256;

  CppTree* previous = nullptr;
  CppTree* next = nullptr;
  CppTree* parent = nullptr;
  CppTree* firstChild = nullptr;
  CppTree* lastChild = nullptr;
  Type type = Empty;
  // The node's own bytes: text, comment or the rest of a "#line" line.
  DynamicArray<char> data;
  // The source line of a conditional block's opening directive (0 when the
  // node was not parsed), for messages about the block.
  std::int32_t line = 0;

  CppTree() = default;
  CppTree(const CppTree& other) { *this = other; }
  ~CppTree() { deleteChildren(); }

  // Becomes a deep copy: type, bytes and copies of the other's children (the
  // node's own children are destroyed first).
  CppTree& operator=(const CppTree& other);

  void deleteChildren();

  // Parses the whole source into this empty node. False after an error,
  // which was reported to the messages; the tree is then only fit to be
  // destroyed. The messages' line advances with every line taken, and
  // "#line" sets both line and file name.
  bool parse(ConstString source, TextFileMessages& messages);

  // Appends the printed text; the other form replaces the string's text.
  void get(DynamicArray<char>& out) const;
  void get(String& out) const;

  // Clears the content, keeping one line end per source line when asked.
  void removeContent(bool keepLines);
  // Comments become line ends only (keepLines) or a single space each.
  void convertCommentsToSpace(bool keepLines);
  // Each answers whether it changed anything below this node.
  bool mergeTextNodes();
  bool removeUnnecessaryNodes();
  // Both of the above, repeated until nothing changes.
  void simplify();

  // Decides every "#ifdef" and "#ifndef" block on the name below this node,
  // taking the name as defined or not. A block on the name that is not taken
  // and goes on with "#elif" cannot be decided without evaluating the "#elif"
  // condition: it is refused with a message and the call answers false.
  bool resolve_asDefUndef(ConstString name, bool defined, bool keepLines, TextFileMessages& messages);

  // Builds by pieces: a new empty last child; text or comment joined to the
  // node's text or comment of the same kind where one ends it. Empty pieces
  // add nothing.
  CppTree* add();
  void addText(PureString text);
  void addComment(PureString comment);

  // The node's bytes as a view.
  PureString text() const { return PureString(data.items != nullptr ? data.items : "", data.count); }

 private:
  struct Parse;

  ParseResult parse_(Parse& p, std::int32_t depth);
  CppTree* parseLine(Parse& p, ConstString lineText, std::int32_t depth);
  bool parseOneliner(Parse& p, std::int32_t keywordLength, Type directive, std::int32_t depth);
  bool parseBlock(Parse& p, std::int32_t keywordLength, Type directive, std::int32_t depth);
  bool parseLineDirective(Parse& p, std::int32_t keywordLength);
  CppTree* directiveNode();

  void appendChild(CppTree* child);
  void prependChild(CppTree* child);
  void unlinkChild(CppTree* child);
  void deleteChild(CppTree* child);
  // Takes the other node's type, bytes and children; the other is left empty.
  void takeContentOf(CppTree& other);
  void addPiece(Type kind, PureString piece);
  void setData(PureString bytes);
  void appendData(PureString bytes);

  struct Printer;
  void print(Printer& printer, bool inLine) const;
  void removeContent_(bool keepLines, bool inLine);
  void keepOnlyLineEnds();
};

}  // namespace Jy
