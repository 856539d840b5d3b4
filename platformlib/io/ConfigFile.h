#pragma once

#include <cstdint>

#include "jy/containers/DynamicArray.h"
#include "jy/core/String.h"
#include "platformlib/core/PPtr.h"
#include "platformlib/io/DataBuffer.h"

namespace Jy {
class FileSystem;
}

// The platform library's config text: named values, arrays and structures,
//
//     score = "1200"
//     names = [
//     	"first"
//     	NULL
//     ]
//     owner = {
//     	id = "7"
//     }
//
// The reader turns the whole text into tokens and then into a flat array of
// nodes linked as a tree; names and values are views into the text, nothing is
// copied. The writer appends indented lines to a write buffer.
//
// A token that was written in quotes is always text: a quoted "NULL", "{",
// "=" and the like are values, never the null value, a bracket or a
// separator. The writer quotes every value (and any name that needs it) with a
// quote character the text does not contain, so whatever it writes reads back
// as it was.

namespace PlatformLib {

class ConfigFile;

// The reader's dialect.
enum eConfigFormat : std::int32_t {
  // The one this system writes and reads everywhere.
  eConfigFormatStandard = 0,
  // Blanks are ordinary characters: names and values keep their blanks.
  eConfigFormatKeepBlanks = 1,
  // ":" separates like "=", stray "," items are skipped, and the tree is rooted
  // at the first structure of the text.
  eConfigFormatColon = 2,
};

enum eConfigNodeKind : std::uint32_t {
  eConfigNodeValue = 0,
  eConfigNodeArray = 1,
  eConfigNodeStruct = 2,
};

struct ConfigNode {
  static constexpr std::uint16_t kNone = 0xFFFF;

  std::uint32_t kind = eConfigNodeValue;
  std::uint16_t parent = kNone;
  std::uint16_t firstChild = kNone;
  std::uint16_t nextSibling = kNone;
  // May be empty.
  Jy::PureString name;
  // A value node's text, or the null view for the null value; containers hold
  // an empty text.
  Jy::PureString value;

  bool IsValue() const { return kind == eConfigNodeValue; }
  bool IsArray() const { return kind == eConfigNodeArray; }
  bool IsStruct() const { return kind == eConfigNodeStruct; }
  bool IsNull() const { return kind == eConfigNodeValue && value.data == nullptr; }
};

// A node of a parsed file, passed by value. A null file or the index kNone
// denotes nothing; so does an index the file does not hold.
class ConfigPosition {
 public:
  ConfigFile* file = nullptr;
  std::uint16_t index = ConfigNode::kNone;

  constexpr ConfigPosition() = default;
  constexpr ConfigPosition(ConfigFile* f, std::uint16_t i) : file(f), index(i) {}

  // The node, or null when the position denotes nothing.
  const ConfigNode* GetNode() const;
  bool IsValid() const { return GetNode() != nullptr; }

  ConfigPosition FirstChild() const;
  ConfigPosition NextSibling() const;
  ConfigPosition Parent() const;
  // The first child with that name (exact bytes), or nothing.
  ConfigPosition FindChild(const Jy::PureString& name) const;
  // The number of children.
  std::int32_t CountChildren() const;

  // The node's name and value (null views when the position denotes nothing).
  Jy::PureString GetName() const;
  Jy::PureString GetValue() const;
};

class ConfigFile {
 public:
  // The node indices are 16-bit and kNone means none: a text may make at most
  // this many nodes.
  static constexpr std::int32_t kMaxNodes = ConfigNode::kNone;

  ConfigFile();
  ~ConfigFile();
  ConfigFile(const ConfigFile&) = delete;
  ConfigFile& operator=(const ConfigFile&) = delete;

  // Reading ------------------------------------------------------------------------

  // Reads the whole file (a plain path) and parses it; a file that is an engine
  // package is parsed from its first entry. False when the file cannot be
  // opened or fully read, when a package cannot be unpacked, or when Parse
  // fails.
  bool LoadFromFile(const Jy::PureString& name, eConfigFormat format = eConfigFormatStandard);
  // The same through an engine file system.
  bool LoadFromFile(Jy::FileSystem& fileSystem, const Jy::PureString& name,
                    eConfigFormat format = eConfigFormatStandard);

  // Parses the bytes from the buffer's position to its end and keeps a
  // reference to them while the file lives. Malformed text gives whatever tree
  // the rules make; the only failure is a text of more items than kMaxNodes,
  // after which the file holds no tree.
  bool Parse(const ReadBuffer& input, eConfigFormat format = eConfigFormatStandard);

  // (this, 0), or (this, 1) in the colon dialect; nothing when no tree was
  // parsed.
  ConfigPosition GetRoot();

  // The two passes of Parse.
  void Tokenize();
  bool BuildTree();

  std::int32_t GetNodeCount() const { return mNodes.count; }
  // Null for an index the file does not hold.
  const ConfigNode* GetNode(std::uint16_t index) const;
  std::int32_t GetTokenCount() const { return mTokens.count; }
  Jy::PureString GetToken(std::int32_t index) const { return mTokens.items[index].text; }
  eConfigFormat GetFormat() const { return mFormat; }

  // Writing ------------------------------------------------------------------------

  // The buffer the writer appends to; one is made on the first write when none
  // was given.
  void SetOutputBuffer(const RCOReference<WriteBuffer>& buffer) { mOutput = buffer; }
  WriteBuffer* GetOutputBuffer() const { return mOutput.Get(); }

  // One tab per level of depth.
  void StartLine();
  // name = "value" (without "name = " for an empty name), or NULL for the null
  // value. False, with the value written in a lossy form (its double quotes
  // turned into single ones), only for a text that holds all three quote
  // characters, which the format cannot carry.
  bool AddValue(const Jy::PureString& name, const Jy::PureString& value);
  // name = [ (or a bare [ for an empty name); false only when the name holds
  // all three quote characters (written lossily as above).
  bool AddArray(const Jy::PureString& name);
  void EndArray();
  bool AddStruct(const Jy::PureString& name);
  void EndStruct();
  std::int32_t GetDepth() const { return mDepth; }

 private:
  struct Token {
    Jy::PureString text;
    // Written in quotes: always text.
    bool quoted;
  };

  void AddToken(std::int32_t start, std::int32_t end);
  // Appends a node linked under the current container; kNone when the index
  // space is used up.
  std::uint16_t AddNode(std::uint32_t kind, Jy::PureString name, Jy::PureString value);
  void Link(std::uint16_t node);
  void Clear();

  WriteBuffer& Output();
  // Writes the text in quotes; false when it had to be altered.
  bool WriteQuoted(const Jy::PureString& text);
  bool WriteName(const Jy::PureString& name);
  bool OpenContainer(const Jy::PureString& name, char bracket);
  void CloseContainer(char bracket);

  PPtr<WriteBuffer> mOutput;
  ReadBuffer mInput;
  std::int32_t mDepth = 0;
  Jy::DynamicArray<Token> mTokens;
  Jy::DynamicArray<ConfigNode> mNodes;
  std::int32_t mTokenStart = 0;
  eConfigFormat mFormat = eConfigFormatStandard;
  bool mParsed = false;

  // Tree-building state.
  std::uint16_t mCurrent = ConfigNode::kNone;
  std::uint16_t mPrevious = ConfigNode::kNone;
};

}  // namespace PlatformLib
