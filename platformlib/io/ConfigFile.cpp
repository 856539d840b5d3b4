/*
 * Reads the config text in two passes: Tokenize cuts the bytes from the input's position into
 * tokens, views into the text with a quoted flag, and BuildTree turns them into one flat node
 * array linked by 16-bit parent, first-child and next-sibling indices, node 0 being a ROOT
 * structure. ConfigPosition walks that array through its file. Parse runs both passes and empties
 * the file on failure; LoadFromFile reads, and if needed unpacks, a file first. The writer appends
 * tab-indented lines to a lazily made buffer, and each AddArray or AddStruct needs its End call to
 * bring the depth back.
 */
#include "platformlib/io/ConfigFile.h"

#include <cstring>

#include "jy/io/FileSystem.h"
#include "platformlib/io/FileData.h"

namespace PlatformLib {

namespace {

// Containers hold an empty text, which differs from the null value.
const char kEmpty[1] = {0};
// A real zero byte with length 0, so its data is never null: IsNull tells a container or an empty
// text from the null value by the data pointer alone.
const Jy::PureString kEmptyText(kEmpty, 0);
const Jy::PureString kRootName("ROOT", 4);

// The three quote characters; any of them opens a quoted run, and only the same one closes it.
bool isQuote(std::uint8_t c) { return c == '"' || c == '\'' || c == '`'; }

// Length first, then bytes; a null view never matches, not even the empty word.
bool isExactly(const Jy::PureString& text, const char* word) {
  const std::int32_t n = static_cast<std::int32_t>(std::strlen(word));
  return text.length == n && text.data != nullptr &&
         std::memcmp(text.data, word, static_cast<std::size_t>(n)) == 0;
}

// Two zero-length names are equal whatever their data, so an empty name matches a null one.
bool sameName(const Jy::PureString& a, const Jy::PureString& b) {
  return a.length == b.length &&
         (a.length == 0 || std::memcmp(a.data, b.data, static_cast<std::size_t>(a.length)) == 0);
}

// Characters that end or split a bare token in some dialect; and a leading
// byte-order mark's first byte, which a reader would drop at the start of a
// file.
bool needsQuotes(const Jy::PureString& text) {
  if (text.length > 0 && static_cast<std::uint8_t>(text.data[0]) == 0xEF) return true;
  for (std::int32_t i = 0; i < text.length; ++i) {
    // The list holds every byte the tokenizer splits on in any dialect, the blank and the colon
    // included, so a name written quoted reads back as one token in every dialect.
    switch (text.data[i]) {
      case ' ':
      case '\t':
      case '\n':
      case '\r':
      case ',':
      case '=':
      case ':':
      case '[':
      case ']':
      case '{':
      case '}':
      case '#':
      case '"':
      case '\'':
      case '`':
        return true;
      default:
        break;
    }
  }
  return false;
}

}  // namespace

// ConfigPosition ------------------------------------------------------------------------

const ConfigNode* ConfigPosition::GetNode() const {
  // The file's GetNode bounds-checks, so an index at or past the node count also yields null.
  if (file == nullptr || index == ConfigNode::kNone) return nullptr;
  return file->GetNode(index);
}

ConfigPosition ConfigPosition::FirstChild() const {
  const ConfigNode* node = GetNode();
  return node != nullptr ? ConfigPosition(file, node->firstChild) : ConfigPosition();
}

ConfigPosition ConfigPosition::NextSibling() const {
  const ConfigNode* node = GetNode();
  return node != nullptr ? ConfigPosition(file, node->nextSibling) : ConfigPosition();
}

ConfigPosition ConfigPosition::Parent() const {
  const ConfigNode* node = GetNode();
  return node != nullptr ? ConfigPosition(file, node->parent) : ConfigPosition();
}

ConfigPosition ConfigPosition::FindChild(const Jy::PureString& name) const {
  // A linear walk of the sibling chain, which is in text order; with duplicate names the first
  // wins.
  for (ConfigPosition child = FirstChild(); child.IsValid(); child = child.NextSibling()) {
    if (sameName(child.GetNode()->name, name)) return child;
  }
  return ConfigPosition();
}

std::int32_t ConfigPosition::CountChildren() const {
  std::int32_t count = 0;
  // Counts by walking the whole sibling chain; zero for a value node or an invalid position.
  for (ConfigPosition child = FirstChild(); child.IsValid(); child = child.NextSibling()) ++count;
  return count;
}

Jy::PureString ConfigPosition::GetName() const {
  const ConfigNode* node = GetNode();
  // A null view here, which differs from the empty text that a container or an unnamed item holds.
  return node != nullptr ? node->name : Jy::PureString();
}

Jy::PureString ConfigPosition::GetValue() const {
  const ConfigNode* node = GetNode();
  return node != nullptr ? node->value : Jy::PureString();
}

// Reading -------------------------------------------------------------------------------

ConfigFile::ConfigFile() = default;

ConfigFile::~ConfigFile() = default;

// kNone is always at or past the count, since the count never exceeds kMaxNodes, so it yields null
// too.
const ConfigNode* ConfigFile::GetNode(std::uint16_t index) const {
  if (index >= mNodes.count) return nullptr;
  return &mNodes.items[index];
}

// Keeps the input and the format, which Parse sets before clearing.
void ConfigFile::Clear() {
  mTokens.resize(0);
  mNodes.resize(0);
  mParsed = false;
}

namespace {

// A text in the engine package form is unpacked first; the empty name and size -1 ask UnJYP for
// the whole remaining content. The ReadBuffer copy that Parse keeps retains the content's storage
// block when the content owns it, so the token views outlive this function's reference.
bool parseWhole(ConfigFile& file, PPtr<DataBuffer> content, eConfigFormat format) {
  if (!content) return false;
  if (content->IsJYP(0)) {
    ReadBuffer package(content.Get());
    content = package.UnJYP(Jy::PureString(), -1);
    if (!content) return false;
  }
  return file.Parse(ReadBuffer(content.Get()), format);
}

}  // namespace

bool ConfigFile::LoadFromFile(const Jy::PureString& name, eConfigFormat format) {
  return parseWhole(*this, ReadWholeFile(name), format);
}

bool ConfigFile::LoadFromFile(Jy::FileSystem& fileSystem, const Jy::PureString& name, eConfigFormat format) {
  // Null when the file system cannot open the file; the stream is closed as soon as the whole
  // content is read, before parsing.
  Jy::InputStream* stream = fileSystem.eopen(name);
  if (stream == nullptr) return false;
  PPtr<DataBuffer> content = ReadWholeStream(*stream);
  fileSystem.close(*stream);
  return parseWhole(*this, content, format);
}

bool ConfigFile::Parse(const ReadBuffer& input, eConfigFormat format) {
  // Input and format are set first because Tokenize and BuildTree read both; Clear leaves them
  // alone.
  mInput = input;
  mFormat = format;
  Clear();
  Tokenize();
  mParsed = BuildTree();
  // On failure the half-built tree is dropped, so GetRoot gives nothing rather than a partial
  // tree.
  if (!mParsed) Clear();
  return mParsed;
}

ConfigPosition ConfigFile::GetRoot() {
  if (!mParsed) return ConfigPosition();
  // Node 1 is the first node made from the text, for a text that opens with a brace its first
  // structure; nothing when the text made no node.
  if (mFormat == eConfigFormatColon) {
    return mNodes.count > 1 ? ConfigPosition(this, 1) : ConfigPosition();
  }
  return ConfigPosition(this, 0);
}

void ConfigFile::AddToken(std::int32_t start, std::int32_t end) {
  // Offsets are relative to the input's position; an empty range, as between two adjacent
  // separators, makes no token.
  if (end - start < 1) return;
  const char* bytes = reinterpret_cast<const char*>(mInput.GetData() + mInput.GetPosition());
  const char* text = bytes + start;
  std::int32_t length = end - start;
  // One leading quote of any kind marks the token as text and is dropped, and one trailing quote
  // of any kind is dropped too. Example: "a b" gives a b, quoted.
  const bool quoted = isQuote(static_cast<std::uint8_t>(text[0]));
  if (quoted) {
    ++text;
    --length;
  }
  // The length check covers a lone quote, which is already empty after the first strip.
  if (length > 0 && isQuote(static_cast<std::uint8_t>(text[length - 1]))) --length;
  mTokens.add(Token{Jy::PureString(text, length), quoted});
}

void ConfigFile::Tokenize() {
  mTokens.resize(0);
  const std::int32_t n = mInput.GetRemaining();
  // A guess of about one token per ten bytes; the array grows past it as needed.
  mTokens.reserve(n / 10 + 1);
  if (n < 3) return;
  const std::uint8_t* bytes = mInput.GetData() + mInput.GetPosition();
  std::int32_t i = 0;
  // A UTF-8 byte-order mark is skipped, so it never ends up in the first token.
  if (bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) i = 3;
  mTokenStart = i;
  bool inQuote = false;
  bool inComment = false;
  std::uint8_t quoteChar = 0;
  // Tabs, line ends and commas always separate; the blank does unless the dialect keeps blanks,
  // and the colon only in the colon dialect.
  const bool blankSeparates = mFormat != eConfigFormatKeepBlanks;
  const bool colonSeparates = mFormat == eConfigFormatColon;
  for (; i < n; ++i) {
    const std::uint8_t c = bytes[i];
    // A comment runs to the line end, and the next token starts just after it.
    if (inComment) {
      if (c == '\n') {
        inComment = false;
        mTokenStart = i + 1;
      }
      continue;
    }
    // Inside quotes every separator is ordinary until the same quote character comes back, so a
    // double-quoted it's stays one token.
    if (inQuote) {
      if (c == quoteChar) inQuote = false;
      continue;
    }
    switch (c) {
      case ' ':
        if (!blankSeparates) break;
        [[fallthrough]];
      case '\t':
      case '\n':
      case ',': {
        std::int32_t end = i;
        // A carriage return before the separator is trimmed, so CRLF line ends leave no stray byte
        // in the value.
        if (end > mTokenStart && bytes[end - 1] == '\r') --end;
        AddToken(mTokenStart, end);
        mTokenStart = i + 1;
        break;
      }
      case ':':
        if (!colonSeparates) break;
        [[fallthrough]];
      case '=':
      case '[':
      case ']':
      case '{':
      case '}':
        // The pending text is closed first, then the separator or bracket becomes a one-byte token
        // of its own, unquoted so BuildTree recognises it.
        AddToken(mTokenStart, i);
        // A separator or bracket of the text itself: never quoted.
        mTokens.add(Token{Jy::PureString(reinterpret_cast<const char*>(bytes + i), 1), false});
        mTokenStart = i + 1;
        break;
      case '#':
        // Only an unquoted # starts a comment; inside quotes it never reaches this switch.
        AddToken(mTokenStart, i);
        inComment = true;
        break;
      case '"':
      case '\'':
      case '`':
        // A quote may open in mid-token; everything up to the matching quote then stays in that
        // token.
        inQuote = true;
        quoteChar = c;
        break;
      default:
        break;
    }
  }
  // The last token has no separator after it; a text ending inside a comment has nothing pending,
  // and one ending inside quotes gives the rest as one token.
  if (!inComment) AddToken(mTokenStart, n);
}

// The texts come by value: they may be read from a node of the array that
// adding grows.
std::uint16_t ConfigFile::AddNode(std::uint32_t kind, Jy::PureString name, Jy::PureString value) {
  // Indices run from 0 to kMaxNodes - 1, so kNone never names a real node.
  if (mNodes.count >= kMaxNodes) return ConfigNode::kNone;
  const auto index = static_cast<std::uint16_t>(mNodes.count);
  // add may move the array, so references to other nodes taken before this call are stale; callers
  // index mNodes.items again afterwards.
  ConfigNode& node = mNodes.add();
  node.kind = kind;
  node.name = name;
  node.value = value;
  node.parent = ConfigNode::kNone;
  node.firstChild = ConfigNode::kNone;
  node.nextSibling = ConfigNode::kNone;
  return index;
}

void ConfigFile::Link(std::uint16_t node) {
  // Appends the node as the last child of mCurrent: mPrevious is the last sibling linked so far,
  // or kNone for a container with no child yet.
  mNodes.items[node].parent = mCurrent;
  if (mPrevious != ConfigNode::kNone) {
    mNodes.items[mPrevious].nextSibling = node;
  } else if (mCurrent != ConfigNode::kNone) {
    mNodes.items[mCurrent].firstChild = node;
  }
  mPrevious = node;
}

bool ConfigFile::BuildTree() {
  mNodes.resize(0);
  mNodes.reserve(mTokens.count / 2 + 1);
  // Node 0 is the root structure that every top-level item hangs under.
  AddNode(eConfigNodeStruct, kRootName, kEmptyText);
  mCurrent = 0;
  mPrevious = ConfigNode::kNone;
  // The array made of a run of repeated names, while the run lasts.
  std::uint16_t run = ConfigNode::kNone;

  const bool colonSeparates = mFormat == eConfigFormatColon;
  auto isSeparator = [&](const Token& token) {
    return !token.quoted && (isExactly(token.text, "=") || (colonSeparates && isExactly(token.text, ":")));
  };

  std::int32_t i = 0;
  while (i < mTokens.count) {
    if (mFormat == eConfigFormatColon && isExactly(mTokens.items[i].text, ",")) {
      ++i;
      continue;
    }
    Jy::PureString name = kEmptyText;
    const Token* value;
    // Three tokens name = value make a named item; otherwise the single token is an unnamed item,
    // as array elements are. Example: score, =, 1200 gives name score and value 1200, and i
    // advances by 3.
    if (i + 1 < mTokens.count && isSeparator(mTokens.items[i + 1])) {
      // A name and its separator with nothing after them make no node.
      if (i + 2 >= mTokens.count) break;
      name = mTokens.items[i].text;
      value = &mTokens.items[i + 2];
      i += 3;
    } else {
      value = &mTokens.items[i];
      i += 1;
    }
    const bool bare = !value->quoted;
    const bool opens = bare && (isExactly(value->text, "{") || isExactly(value->text, "["));
    const bool closes = bare && (isExactly(value->text, "}") || isExactly(value->text, "]"));
    // Only an unquoted NULL is the null value, a null view; a quoted one stays the text NULL.
    const Jy::PureString text = bare && isExactly(value->text, "NULL") ? Jy::PureString() : value->text;

    if (run != ConfigNode::kNone) {
      // Anything but another value of the run's name ends the run: the array's parent becomes
      // current again with the array as its last sibling, and the token is then handled below as
      // usual.
      if (opens || closes || !sameName(name, mNodes.items[run].name)) {
        mCurrent = mNodes.items[run].parent;
        mPrevious = run;
        run = ConfigNode::kNone;
      } else {
        // Another value of the same name joins the array as its next element.
        const std::uint16_t node = AddNode(eConfigNodeValue, name, text);
        if (node == ConfigNode::kNone) return false;
        Link(node);
        continue;
      }
    }

    if (opens) {
      const std::uint16_t node =
          AddNode(value->text.data[0] == '{' ? eConfigNodeStruct : eConfigNodeArray, name, kEmptyText);
      if (node == ConfigNode::kNone) return false;
      Link(node);
      mCurrent = node;
      mPrevious = ConfigNode::kNone;
      continue;
    }
    if (closes) {
      // A closing bracket with no open container changes nothing.
      if (mCurrent != ConfigNode::kNone) {
        // The closed container becomes the last sibling in its parent, so the next item links
        // after it.
        mPrevious = mCurrent;
        mCurrent = mNodes.items[mCurrent].parent;
      }
      continue;
    }

    // A name repeated by the next value turns the earlier value into an array
    // of both (and of the values that follow under the same name). Only a
    // value is turned: a structure or array keeps its children.
    if (name.length > 0 && mPrevious != ConfigNode::kNone && mNodes.items[mPrevious].IsValue() &&
        sameName(mNodes.items[mPrevious].name, name) &&
        !(mCurrent != ConfigNode::kNone && sameName(mNodes.items[mCurrent].name, name))) {
      // The earlier value node turns into the array in place, keeping its index and its place
      // among its siblings; its old value moves to a new first child. The last clause keeps
      // repeated names flat inside a container of that same name. Example: a = 1 then a = 2 makes
      // a an array of 1 and 2, and a following a = 3 joins it through the run.
      const std::uint16_t array = mPrevious;
      const std::uint16_t first = AddNode(eConfigNodeValue, name, mNodes.items[array].value);
      if (first == ConfigNode::kNone) return false;
      const std::uint16_t second = AddNode(eConfigNodeValue, name, text);
      if (second == ConfigNode::kNone) return false;
      // Taken only after both additions, because AddNode may have moved the array.
      ConfigNode& arrayNode = mNodes.items[array];
      arrayNode.kind = eConfigNodeArray;
      arrayNode.value = kEmptyText;
      arrayNode.firstChild = first;
      mNodes.items[first].parent = array;
      mNodes.items[first].nextSibling = second;
      mNodes.items[second].parent = array;
      // The array is current with the second element as last sibling, so a later value of the run
      // links after it.
      mCurrent = array;
      mPrevious = second;
      run = array;
      continue;
    }
    const std::uint16_t node = AddNode(eConfigNodeValue, name, text);
    if (node == ConfigNode::kNone) return false;
    Link(node);
  }
  return true;
}

// Writing -------------------------------------------------------------------------------

WriteBuffer& ConfigFile::Output() {
  // Made on the first write unless SetOutputBuffer gave one; 256 is only its starting capacity.
  if (!mOutput) mOutput = new WriteBuffer(256);
  return *mOutput;
}

void ConfigFile::StartLine() {
  WriteBuffer& out = Output();
  for (std::int32_t i = 0; i < mDepth; ++i) out.WriteUInt8('\t');
}

bool ConfigFile::WriteQuoted(const Jy::PureString& text) {
  bool has[3] = {false, false, false};
  const char quotes[3] = {'"', '\'', '`'};
  for (std::int32_t i = 0; i < text.length; ++i) {
    // One pass over the text records which of the three quote characters occur.
    for (int q = 0; q < 3; ++q) has[q] = has[q] || text.data[i] == quotes[q];
  }
  WriteBuffer& out = Output();
  // Takes the first quote character the text lacks, in the order double, single, backtick.
  // Example: say "hi" is written between single quotes.
  for (int q = 0; q < 3; ++q) {
    if (!has[q]) {
      out.WriteUInt8(static_cast<std::uint8_t>(quotes[q]));
      out.Write(text.data, text.length);
      out.WriteUInt8(static_cast<std::uint8_t>(quotes[q]));
      return true;
    }
  }
  // No quote character is free: the double quotes become single ones so
  // the line still reads as one text.
  out.WriteUInt8('"');
  for (std::int32_t i = 0; i < text.length; ++i) {
    out.WriteUInt8(static_cast<std::uint8_t>(text.data[i] == '"' ? '\'' : text.data[i]));
  }
  out.WriteUInt8('"');
  return false;
}

bool ConfigFile::WriteName(const Jy::PureString& name) {
  bool intact = true;
  if (needsQuotes(name)) {
    // A name is written bare when it reads back as one token, quoted otherwise.
    intact = WriteQuoted(name);
  } else {
    Output().Write(name.data, name.length);
  }
  Output().Write(" = ", 3);
  return intact;
}

bool ConfigFile::AddValue(const Jy::PureString& name, const Jy::PureString& value) {
  StartLine();
  bool intact = true;
  if (name.length > 0) intact = WriteName(name);
  if (value.data == nullptr) {
    // A null view is written as a bare NULL, which reads back as null; an empty text is written as
    // two quotes and reads back as empty.
    Output().Write("NULL\n", 5);
    return intact;
  }
  // WriteQuoted runs first, so the value is written even when the name was already altered.
  intact = WriteQuoted(value) && intact;
  Output().WriteUInt8('\n');
  return intact;
}

bool ConfigFile::OpenContainer(const Jy::PureString& name, char bracket) {
  StartLine();
  // The short-circuit writes no name for an unnamed container, such as an array element.
  const bool intact = name.length <= 0 || WriteName(name);
  WriteBuffer& out = Output();
  out.WriteUInt8(static_cast<std::uint8_t>(bracket));
  out.WriteUInt8('\n');
  ++mDepth;
  return intact;
}

void ConfigFile::CloseContainer(char bracket) {
  // The depth never drops below zero on an unmatched End call; the bracket lands at the parent's
  // indentation.
  if (mDepth > 0) --mDepth;
  StartLine();
  WriteBuffer& out = Output();
  out.WriteUInt8(static_cast<std::uint8_t>(bracket));
  out.WriteUInt8('\n');
}

bool ConfigFile::AddArray(const Jy::PureString& name) { return OpenContainer(name, '['); }

void ConfigFile::EndArray() { CloseContainer(']'); }

bool ConfigFile::AddStruct(const Jy::PureString& name) { return OpenContainer(name, '{'); }

void ConfigFile::EndStruct() { CloseContainer('}'); }

}  // namespace PlatformLib
