#pragma once

#include <cstdint>

#include "jy/containers/DynamicArray.h"
#include "jy/containers/ObjectLifetimeManager.h"
#include "jy/core/Log.h"
#include "jy/core/String.h"

// The engine's configuration language: statements of a key path, an operator
// ("=", ":=", "+=", "-=") and a value (bare or quoted text, "[...]" arrays,
// "{...}" structures), with "#" comments. A text parses into a tree of named
// values; values stay text until they are read as numbers. Loading several
// texts into one tree merges them by the operators' rules.
//
// Texts also arrive from the network, so the parser bounds what it builds:
// array indexes above kMaxArrayIndex and nesting deeper than kMaxDepth are
// errors of the load, never a reason to exhaust memory or the stack.

namespace Jy {

class Config;
class FileSystem;

class ConfigValue {
 public:
  static constexpr std::int32_t kindNone = 0;
  static constexpr std::int32_t kindText = 1;
  static constexpr std::int32_t kindStruct = 2;
  static constexpr std::int32_t kindArray = 3;

  std::int32_t kind = kindNone;
  // kindText: the bytes, not terminated; any byte may appear.
  std::int32_t textLength = 0;
  char* textBytes = nullptr;
  // kindStruct: owned.
  Config* structure = nullptr;
  // kindArray: owned; elementCount live values.
  std::int32_t elementCount = 0;
  ConfigValue* elements = nullptr;

  ConfigValue() = default;
  ConfigValue(const ConfigValue& other);
  ~ConfigValue() { destroy(); }
  // Deep copy; the old value is destroyed first.
  ConfigValue& operator=(const ConfigValue& other);

  // Frees everything below the value; it is of kind none afterwards.
  void destroy();

  // Parsers of one value at the front of `text`, which they consume; problems
  // go to `messages` with the current line.
  // A value replacing this one.
  bool set(ConstString& text, std::int32_t& line, TextFileMessages& messages);
  // "=": braces merge into an existing structure, anything else replaces.
  bool update(ConstString& text, std::int32_t& line, TextFileMessages& messages);
  // "+=": appends to an array (a "[...]" list element by element), turning a
  // single value into an array first.
  bool add(ConstString& text, std::int32_t& line, TextFileMessages& messages);
  // "-=": takes an equal value out (the first equal element of an array).
  void remove(const ConfigValue& value);

  bool operator==(const ConfigValue& other) const;
  bool operator!=(const ConfigValue& other) const { return !(*this == other); }

  // Element view: none has 0 elements, an array its count, anything else 1
  // (itself).
  std::int32_t nElements() const;
  // Element `index` below nElements(); any other index is a fatal stop.
  const ConfigValue& operator[](std::int32_t index) const;
  // On an array, an index at or past the count first appends none elements;
  // on any other value only index 0 (the value itself) exists.
  ConfigValue& operator[](std::int32_t index);

  // Number tests of a text value; false for every other kind.
  bool isS32() const;
  bool isS64() const;
  bool isFloat() const;

  bool isNone() const { return kind == kindNone; }
  bool isText() const { return kind == kindText; }
  bool isStruct() const { return kind == kindStruct; }
  bool isArray() const { return kind == kindArray; }
  // The bytes of a text value; the null view for every other kind.
  PureString text() const { return kind == kindText ? PureString(textBytes, textLength) : PureString(); }

  // Makes the value an empty structure or array (what it held is destroyed).
  Config& makeStruct();
  void makeArray();
  // Appends one element of kind none to an array value and answers it.
  ConfigValue& appendElement();

 private:
  friend class Config;

  bool set(ConstString& text, std::int32_t& line, TextFileMessages& messages, std::int32_t depth);
  bool update(ConstString& text, std::int32_t& line, TextFileMessages& messages, std::int32_t depth);
  bool add(ConstString& text, std::int32_t& line, TextFileMessages& messages, std::int32_t depth);
  bool setQuoted(ConstString& text, std::int32_t& line, TextFileMessages& messages);
  bool appendList(ConstString& text, std::int32_t& line, TextFileMessages& messages, std::int32_t depth);
  // Turns a text or structure into a one-element array holding it.
  void wrapInArray();
  void reserveElements(std::int32_t n);

  // Room in `elements`; appends double it, so long lists cost linear time.
  std::int32_t elementCapacity_ = 0;
};

// One named entry of a structure.
class ConfigNode {
 public:
  String name;
  ConfigValue value;
};

template <>
struct IsRelocatable<ConfigValue> : std::true_type {};
template <>
struct IsRelocatable<ConfigNode> : std::true_type {};

// A structure: named values in insertion order, names unique (as the parser
// builds it) and compared byte by byte.
class Config {
 public:
  static constexpr std::int32_t kMaxArrayIndex = 65535;
  static constexpr std::int32_t kMaxDepth = 64;

  DynamicArray<ConfigNode, ExponentialGrowth<512>, DefaultMemoryAllocator> nodes;

  // Parses a whole text into this tree, merging with what it holds. On failure
  // the tree is emptied (also of what it held before) and false returned.
  bool load(ConstString text, TextFileMessages& messages);
  // Reads a file through the file system (the global one when null) and loads
  // it. The plain form stops the program when the file cannot be read; the `e`
  // form writes "cannot get size of file", "cannot open file" or "cannot read
  // file" to the messages and answers false. Both set the messages' file name
  // to the path and the line to 0 first.
  bool loadFromFile(const PureString& path, TextFileMessages& messages, FileSystem* files = nullptr);
  bool eloadFromFile(const PureString& path, TextFileMessages& messages, FileSystem* files = nullptr);
  // The statement parser over `text` (consumed as it goes), up to the
  // terminator: NUL (or the end) for a whole text, "}" inside braces.
  bool load_(ConstString& text, TextFileMessages& messages, char terminator, std::int32_t& line);

  // Destroys every node.
  void destroy() {
    nodes.destroy();
    index_.destroy();
    indexedCount_ = 0;
  }

  // A plain key among the top-level nodes, or "first.rest": `rest` inside the
  // structure held by the top-level node `first`. Null when there is none.
  const ConfigValue* findConfigValue(const PureString& key) const;
  ConfigValue* findConfigValue(const PureString& key);
  // As findConfigValue; a missing value is a fatal stop.
  const ConfigValue& operator[](const PureString& key) const;
  // The top-level node of that name, appended (of kind none) when missing.
  ConfigValue& operator[](const PureString& key);
  // The structure of the top-level node of that name; a node holding a new
  // empty structure is appended when there is none. A node whose value is not
  // a structure is a fatal stop.
  Config* subConfig(const PureString& key);

  // The number of the top-level node's text; a missing node leaves `out`
  // unchanged. A value that is not text, or text that is not a number, is a
  // fatal stop.
  void getl(const PureString& key, std::int32_t& out) const;
  void getl(const PureString& key, float& out) const;
  // The same for values from outside: false, with `out` unchanged, when the
  // node is missing, not text or not a number.
  bool egetl(const PureString& key, std::int32_t& out) const;
  bool egetl(const PureString& key, float& out) const;

  // The node of that name among the top-level ones, or null. A scan of the
  // nodes while the structure is small; through an index by name once it has
  // kIndexedFrom nodes, so that a flat file of many keys loads in linear time.
  const ConfigNode* findNode(const PureString& name) const;
  ConfigNode* findNode(const PureString& name);
  // Appends a node of that name with a value of kind none.
  ConfigValue& addNode(const PureString& name);

  static constexpr std::int32_t kIndexedFrom = 32;

 private:
  friend class ConfigValue;
  bool load_(ConstString& text, TextFileMessages& messages, char terminator, std::int32_t& line,
             std::int32_t depth);
  void indexNode(std::int32_t position);

  // Open addressing over node positions (-1 empty), kept up to date by addNode.
  // Nodes added to `nodes` by other means are not in it: lookups then scan.
  DynamicArray<std::int32_t> index_;
  std::int32_t indexedCount_ = 0;
};

}  // namespace Jy
