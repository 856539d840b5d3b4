/*
 * Parses configuration text into a tree: a Config is a list of named nodes, each holding a
 * ConfigValue that is nothing, text, a nested Config or an array of values. Config::load_ reads
 * statements made of a key path (dots into structures, an optional [index]) and an operator, then
 * hands the rest to ConfigValue's set, update, add or remove, which call back into load_ for
 * braces. Depth is counted through every level and capped at kMaxDepth. Name lookups scan the node
 * list, or use an open-addressed hash index of node positions once a structure is large enough.
 * Errors go to TextFileMessages with the line number, which the parsers advance as they cross line
 * feeds.
 */
#include "jy/core/Config.h"

#include <new>

#include "jy/base/Fatal.h"

namespace Jy {

namespace {

// There is no dot in this set, so a dot ends a key and starts the next step of a path.
bool isKeyCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == ':';
}

// A bare value runs until the first byte outside this set, such as white space, '}' or ']'.
bool isBareCharacter(char c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  switch (c) {
    case '-':
    case '+':
    case '_':
    case '.':
    case ':':
    case '/':
    case '\\':
    case '|':
    case '%':
    case '*':
    case '@':
      return true;
    default:
      return false;
  }
}

// load trims these from the end of the whole text before parsing.
bool isTrailingSpace(char c) { return c == '\t' || c == '\n' || c == '\r' || c == ' '; }

// Returns -1 for a byte that is not a hex digit, so a single call gives both the check and the
// value.
int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// No bounds check: callers pass n no larger than text.length.
void consume(ConstString& text, std::int32_t n) {
  text.data += n;
  text.length -= n;
}

bool startsWith(const ConstString& text, char c) { return text.length > 0 && text.data[0] == c; }

// The longest run at the front of `text` whose bytes pass the test; consumed.
template <class Test>
PureString takeRun(ConstString& text, Test test) {
  std::int32_t n = 0;
  while (n < text.length && test(text.data[n])) ++n;
  const PureString run(text.data, n);
  consume(text, n);
  return run;
}

// Every parse message carries the line it refers to.
void report(TextFileMessages& messages, std::int32_t line, const PureString& message) {
  messages.line = line;
  messages.add(message);
}

// Reports once and returns true when depth passes Config::kMaxDepth; the public entry points start
// values at depth 1.
bool tooDeep(TextFileMessages& messages, std::int32_t line, std::int32_t depth) {
  if (depth <= Config::kMaxDepth) return false;
  report(messages, line, "nesting too deep");
  return true;
}

}  // namespace

// ---------------------------------------------------------------- values: life

ConfigValue::ConfigValue(const ConfigValue& other) { *this = other; }

// The self check matters because destroy would otherwise free other's data before it is copied.
ConfigValue& ConfigValue::operator=(const ConfigValue& other) {
  if (&other == this) return *this;
  destroy();
  switch (other.kind) {
    case kindText:
      textBytes = new char[static_cast<std::size_t>(other.textLength)];
      if (other.textLength > 0)
        std::memcpy(textBytes, other.textBytes, static_cast<std::size_t>(other.textLength));
      textLength = other.textLength;
      kind = kindText;
      break;
    case kindStruct:
      // The node buffer of the copy is sized exactly to the node count.
      structure = new Config(*other.structure);
      kind = kindStruct;
      break;
    case kindArray:
      kind = kindArray;
      reserveElements(other.elementCount);
      for (std::int32_t i = 0; i < other.elementCount; ++i) {
        ::new (static_cast<void*>(elements + i)) ConfigValue(other.elements[i]);
        // The count rises only after each element is built, so it always matches the constructed
        // elements that destroy would tear down.
        elementCount = i + 1;
      }
      break;
    default:
      break;
  }
  return *this;
}

// Frees what the current kind owns, then any element buffer, and resets every field to the none
// state so the value can be rebuilt in place.
void ConfigValue::destroy() {
  switch (kind) {
    case kindText:
      delete[] textBytes;
      break;
    case kindStruct:
      delete structure;
      break;
    case kindArray:
      break;
    default:
      break;
  }
  if (elements != nullptr) {
    for (std::int32_t i = 0; i < elementCount; ++i) elements[i].~ConfigValue();
    DefaultMemoryAllocator::release(elements);
  }
  kind = kindNone;
  textLength = 0;
  textBytes = nullptr;
  structure = nullptr;
  elementCount = 0;
  elements = nullptr;
  elementCapacity_ = 0;
}

// Previous content is dropped; the new Config is owned by this value and freed by destroy.
Config& ConfigValue::makeStruct() {
  destroy();
  structure = new Config;
  kind = kindStruct;
  return *structure;
}

// The array starts with no buffer; appendElement allocates on first use.
void ConfigValue::makeArray() {
  destroy();
  kind = kindArray;
}

void ConfigValue::reserveElements(std::int32_t n) {
  // Never shrinks, and grows to exactly n, unlike the doubling in appendElement.
  if (n <= elementCapacity_) return;
  auto* grown = DefaultMemoryAllocator::allocateArray<ConfigValue>(n);
  // Values own their data through pointers only, so their bytes can move.
  ObjectLifetimeManager<ConfigValue>::moveArray(elements, grown, elementCount);
  if (elements != nullptr) DefaultMemoryAllocator::release(elements);
  elements = grown;
  elementCapacity_ = n;
}

ConfigValue& ConfigValue::appendElement() {
  if (kind != kindArray) JY_FATAL("appending an element to a value that is not an array");
  if (elementCount == elementCapacity_) {
    // Capacities go 4, 8, 16 and so on; the guard stops the doubling before it could overflow
    // int32.
    if (elementCapacity_ >= INT32_MAX / 2) JY_FATAL("configuration array too large");
    reserveElements(elementCapacity_ > 0 ? elementCapacity_ * 2 : 4);
  }
  // Each new element starts as a none value for the caller to set.
  ConfigValue* element = ::new (static_cast<void*>(elements + elementCount)) ConfigValue;
  ++elementCount;
  return *element;
}

void ConfigValue::wrapInArray() {
  // No destructor runs on this value afterwards: its pointers now belong to element 0, so the
  // fresh construction must not free them. Capacity 4 matches the first allocation in
  // appendElement.
  auto* held = DefaultMemoryAllocator::allocateArray<ConfigValue>(4);
  // The old value's bytes become element 0; this value starts over as an array.
  std::memcpy(static_cast<void*>(held), static_cast<const void*>(this), sizeof(ConfigValue));
  ::new (static_cast<void*>(this)) ConfigValue;
  kind = kindArray;
  elements = held;
  elementCount = 1;
  elementCapacity_ = 4;
}

// ---------------------------------------------------------------- values: reading

std::int32_t ConfigValue::nElements() const {
  // Text and structures count as one element, so scalar reads and array reads share the same
  // indexing.
  switch (kind) {
    case kindNone:
      return 0;
    case kindArray:
      return elementCount;
    default:
      return 1;
  }
}

// For a value that is not an array, index 0 returns the value itself and any other index is fatal.
const ConfigValue& ConfigValue::operator[](std::int32_t index) const {
  if (index < 0 || index >= nElements()) JY_FATAL("configuration element index out of range");
  return kind == kindArray ? elements[index] : *this;
}

ConfigValue& ConfigValue::operator[](std::int32_t index) {
  if (index < 0) JY_FATAL("negative configuration element index");
  if (kind != kindArray) {
    if (index != 0) JY_FATAL("element index above 0 of a value that is not an array");
    return *this;
  }
  // Example: index 5 on a 2-element array reserves 6 slots, then appends 4 none values.
  if (index >= elementCount) {
    reserveElements(index + 1);
    while (elementCount <= index) appendElement();
  }
  return elements[index];
}

// Only text can be numeric; arrays and structures report false.
bool ConfigValue::isS32() const { return kind == kindText && text().isS32(); }
bool ConfigValue::isS64() const { return kind == kindText && text().isS64(); }
bool ConfigValue::isFloat() const { return kind == kindText && text().isFloat(); }

bool ConfigValue::operator==(const ConfigValue& other) const {
  if (kind != other.kind) return false;
  switch (kind) {
    case kindNone:
      return true;
    case kindText:
      return textLength == other.textLength &&
             (textLength == 0 ||
              std::memcmp(textBytes, other.textBytes, static_cast<std::size_t>(textLength)) == 0);
    // Nodes are compared by position, so the same keys in a different order compare unequal.
    case kindStruct: {
      const auto& a = structure->nodes;
      const auto& b = other.structure->nodes;
      if (a.count != b.count) return false;
      for (std::int32_t i = 0; i < a.count; ++i) {
        if (a[i].name != b[i].name || a[i].value != b[i].value) return false;
      }
      return true;
    }
    case kindArray:
      if (elementCount != other.elementCount) return false;
      for (std::int32_t i = 0; i < elementCount; ++i) {
        if (elements[i] != other.elements[i]) return false;
      }
      return true;
    default:
      return false;
  }
}

// ---------------------------------------------------------------- values: parsing

bool ConfigValue::set(ConstString& text, std::int32_t& line, TextFileMessages& messages) {
  return set(text, line, messages, 1);
}

bool ConfigValue::update(ConstString& text, std::int32_t& line, TextFileMessages& messages) {
  return update(text, line, messages, 1);
}

bool ConfigValue::add(ConstString& text, std::int32_t& line, TextFileMessages& messages) {
  return add(text, line, messages, 1);
}

// destroy runs first. On failure an array keeps the elements parsed before the error, while a
// failed structure is discarded and leaves the value none.
bool ConfigValue::set(ConstString& text, std::int32_t& line, TextFileMessages& messages, std::int32_t depth) {
  destroy();
  if (tooDeep(messages, line, depth)) return false;
  if (startsWith(text, '[')) {
    consume(text, 1);
    kind = kindArray;
    // Array elements parse one level deeper.
    return appendList(text, line, messages, depth);
  }
  if (startsWith(text, '{')) {
    consume(text, 1);
    text.removeLeading_wsnlhc(line);
    // Empty braces are no value at all, not an empty structure.
    if (startsWith(text, '}')) {
      consume(text, 1);
      return true;
    }
    auto* parsed = new Config;
    if (!parsed->load_(text, messages, '}', line, depth)) {
      delete parsed;
      return false;
    }
    structure = parsed;
    kind = kindStruct;
    return true;
  }
  if (startsWith(text, '"')) return setQuoted(text, line, messages);
  // Numbers stay text here, e.g. 12.5 or a/b; isS32 and isFloat interpret them later.
  const PureString bare = takeRun(text, isBareCharacter);
  // An empty run means the next byte cannot start a value, such as '}' or ','.
  if (bare.length == 0) {
    report(messages, line, "value expected");
    return false;
  }
  textBytes = new char[static_cast<std::size_t>(bare.length)];
  std::memcpy(textBytes, bare.data, static_cast<std::size_t>(bare.length));
  textLength = bare.length;
  kind = kindText;
  return true;
}

// After the "[": elements separated by white space up to "]". Used for a new
// array and for the flattened list of "+=".
bool ConfigValue::appendList(ConstString& text, std::int32_t& line, TextFileMessages& messages,
                             std::int32_t depth) {
  // Each element is preceded by a call to removeLeading_wsnlhc, which also advances line. Reaching
  // the end of the text before ']' is an error.
  for (;;) {
    text.removeLeading_wsnlhc(line);
    if (text.length <= 0) {
      report(messages, line, "']' expected");
      return false;
    }
    if (text.data[0] == ']') {
      consume(text, 1);
      return true;
    }
    if (!appendElement().set(text, line, messages, depth + 1)) return false;
  }
}

bool ConfigValue::setQuoted(ConstString& text, std::int32_t& line, TextFileMessages& messages) {
  // First pass: find the closing quote and the decoded length, checking every escape.
  const char* const p = text.data + 1;
  // p and n skip the opening quote. Example: for "a\nb" the loop decodes 3 bytes, stops with at 4
  // on the closing quote, and consume later drops at + 2 = 6 bytes, both quotes included.
  const std::int32_t n = text.length - 1;
  std::int32_t at = 0;
  std::int32_t decoded = 0;
  std::int32_t lineFeeds = 0;
  for (;;) {
    if (at >= n) {
      // The error line includes the line feeds already crossed inside the string.
      report(messages, line + lineFeeds, "\" expected");
      return false;
    }
    const char c = p[at];
    if (c == '"') break;
    if (c == '\\') {
      if (at + 1 >= n) {
        report(messages, line + lineFeeds, "character expected after '\\'");
        return false;
      }
      const char e = p[at + 1];
      if (e == '"' || e == '\\' || e == 'n') {
        at += 2;
      } else if (e == 'x') {
        // \x must be followed by exactly two hex digits.
        if (at + 3 >= n || hexValue(p[at + 2]) < 0 || hexValue(p[at + 3]) < 0) {
          report(messages, line + lineFeeds, "bad hex escape sequence");
          return false;
        }
        at += 4;
      } else {
        report(messages, line + lineFeeds, "unknown escape sequence");
        return false;
      }
    } else {
      // Raw line feeds stay in the text and are counted, but line itself only advances on success.
      if (c == '\n') ++lineFeeds;
      ++at;
    }
    ++decoded;
  }
  // Second pass: decode into a buffer of exactly that length.
  char* bytes = new char[static_cast<std::size_t>(decoded)];
  std::int32_t out = 0;
  // The first pass has checked every escape, so this pass reads them without bounds tests.
  for (std::int32_t i = 0; i < at;) {
    const char c = p[i];
    if (c != '\\') {
      bytes[out++] = c;
      ++i;
      continue;
    }
    const char e = p[i + 1];
    if (e == 'x') {
      // The first digit is the high nibble and the second the low.
      bytes[out++] = static_cast<char>(hexValue(p[i + 2]) * 16 + hexValue(p[i + 3]));
      i += 4;
    } else {
      bytes[out++] = e == 'n' ? '\n' : e;
      i += 2;
    }
  }
  consume(text, at + 2);
  line += lineFeeds;
  textBytes = bytes;
  textLength = decoded;
  kind = kindText;
  return true;
}

bool ConfigValue::update(ConstString& text, std::int32_t& line, TextFileMessages& messages,
                         std::int32_t depth) {
  // Without braces, '=' replaces the value just as ':=' does.
  if (!startsWith(text, '{')) return set(text, line, messages, depth);
  if (tooDeep(messages, line, depth)) return false;
  consume(text, 1);
  text.removeLeading_wsnlhc(line);
  // Into an existing structure: keys named here are updated or added, the
  // others stay.
  if (kind == kindStruct) return structure->load_(text, messages, '}', line, depth);
  // A value that is not a structure is replaced; empty braces leave it none, as in set.
  destroy();
  if (startsWith(text, '}')) {
    consume(text, 1);
    return true;
  }
  auto* parsed = new Config;
  if (!parsed->load_(text, messages, '}', line, depth)) {
    delete parsed;
    return false;
  }
  structure = parsed;
  kind = kindStruct;
  return true;
}

// Example: after a := x, the statement a += y gives [x y], and a += [y z] instead gives [x y z].
bool ConfigValue::add(ConstString& text, std::int32_t& line, TextFileMessages& messages, std::int32_t depth) {
  if (kind == kindNone) return set(text, line, messages, depth);
  // The depth limit is checked one level down, where the new elements will sit.
  if (tooDeep(messages, line, depth + 1)) return false;
  if (kind != kindArray) wrapInArray();
  if (startsWith(text, '[')) {
    // The list is flattened into the array.
    consume(text, 1);
    return appendList(text, line, messages, depth);
  }
  return appendElement().set(text, line, messages, depth + 1);
}

// A structure or text value is cleared when equal to the argument, and a one-element array
// argument counts as its single element. In an array only the first equal element goes: [x y x]
// minus x leaves [y x].
void ConfigValue::remove(const ConfigValue& value) {
  if (kind == kindNone || value.kind == kindNone) return;
  if (kind == kindText || kind == kindStruct) {
    const ConfigValue* single = &value;
    if (value.kind == kindArray && value.elementCount == 1) single = &value.elements[0];
    if (single->kind == kind && *single == *this) destroy();
    return;
  }
  for (std::int32_t i = 0; i < elementCount; ++i) {
    if (elements[i] == value) {
      elements[i].~ConfigValue();
      // The tail shifts down one slot, with source and destination overlapping.
      ObjectLifetimeManager<ConfigValue>::moveArray_overlap(elements + i + 1, elements + i,
                                                            elementCount - i - 1);
      --elementCount;
      return;
    }
  }
}

// ---------------------------------------------------------------- structures

namespace {

// Names are compared byte by byte; the length and the last and first bytes
// (numbered keys differ at the end) settle most comparisons of a linear
// search without a call.
bool sameName(const String& a, const PureString& b) {
  if (a.length != b.length) return false;
  if (a.length <= 0) return a == b;
  const std::int32_t last = a.length - 1;
  return a.data[last] == b.data[last] && a.data[0] == b.data[0] &&
         std::memcmp(a.data, b.data, static_cast<std::size_t>(a.length)) == 0;
}

}  // namespace

const ConfigNode* Config::findNode(const PureString& name) const {
  // The hash path is used only while every node is indexed. index_.count is a power of two, so
  // masking wraps the probe, and the table is kept at most half full, so an empty slot ends every
  // probe.
  if (indexedCount_ == nodes.count && indexedCount_ > 0) {
    const std::uint32_t mask = static_cast<std::uint32_t>(index_.count - 1);
    for (std::uint32_t slot = name.hashcode_fast() & mask;; slot = (slot + 1) & mask) {
      const std::int32_t position = index_.items[slot];
      if (position < 0) return nullptr;
      if (sameName(nodes.items[position].name, name)) return &nodes.items[position];
    }
  }
  for (const ConfigNode& node : nodes) {
    if (sameName(node.name, name)) return &node;
  }
  return nullptr;
}

ConfigNode* Config::findNode(const PureString& name) {
  return const_cast<ConfigNode*>(static_cast<const Config*>(this)->findNode(name));
}

// No duplicate check: callers look the name up first. Below kIndexedFrom nodes only the linear
// search is used.
ConfigValue& Config::addNode(const PureString& name) {
  ConfigNode& node = nodes.add();
  node.name = name;
  if (nodes.count >= kIndexedFrom) indexNode(nodes.count - 1);
  return node.value;
}

void Config::indexNode(std::int32_t position) {
  // Only while every earlier node is in the index; else (nodes added behind
  // addNode's back, or the structure just grew large) index them all afresh,
  // in a table at most half full.
  if (indexedCount_ != position || 2 * nodes.count > index_.count) {
    // Example: 40 nodes need a table of at least 160 slots, so size goes 64, 128, 256; after a
    // rebuild the table is at most a quarter full.
    std::int32_t size = 64;
    while (size < 4 * nodes.count) size *= 2;
    index_.destroy();
    index_.resize_tight(size);
    for (std::int32_t i = 0; i < size; ++i) index_.items[i] = -1;
    indexedCount_ = 0;
    // Each inner call finds indexedCount_ equal to i and the table roomy enough, so it only
    // inserts.
    for (std::int32_t i = 0; i < position; ++i) indexNode(i);
  }
  const std::uint32_t mask = static_cast<std::uint32_t>(index_.count - 1);
  std::uint32_t slot = nodes.items[position].name.hashcode_fast() & mask;
  while (index_.items[slot] >= 0) slot = (slot + 1) & mask;
  index_.items[slot] = position;
  indexedCount_ = position + 1;
}

bool Config::load(ConstString text, TextFileMessages& messages) {
  while (text.length > 0 && isTrailingSpace(text.data[text.length - 1])) --text.length;
  std::int32_t line = 1;
  if (load_(text, messages, '\0', line, 0)) return true;
  destroy();
  return false;
}

bool Config::load_(ConstString& text, TextFileMessages& messages, char terminator, std::int32_t& line) {
  return load_(text, messages, terminator, line, 0);
}

bool Config::load_(ConstString& text, TextFileMessages& messages, char terminator, std::int32_t& line,
                   std::int32_t depth) {
  // Each pass reads one statement. The loop returns at the terminator or, at top level, at the end
  // of the text. Inside braces the end of the text falls through to the key read, which reports
  // the missing '}'.
  for (;;) {
    text.removeLeading_wsnlhc(line);
    if (text.length <= 0) {
      if (terminator == '\0') return true;
    } else if (text.data[0] == terminator) {
      consume(text, 1);
      return true;
    }
    // Each statement starts in this structure; dots walk down from it.
    Config* current = this;
    std::int32_t currentDepth = depth;
    for (;;) {
      const PureString key = takeRun(text, isKeyCharacter);
      if (key.length == 0) {
        if (terminator != '\0') {
          String message;
          message.format("'%n' expected", fchar(terminator));
          report(messages, line, message);
          return false;
        }
        if (text.length <= 0) return true;
        report(messages, line, "syntax error");
        return false;
      }
      // A null target means the key is new; it is created only below, by an index, a dot or an
      // operator.
      ConfigNode* node = current->findNode(key);
      std::int32_t targetDepth = currentDepth + 1;
      ConfigValue* target = node != nullptr ? &node->value : nullptr;
      text.removeLeading_wsnlhc(line);
      if (startsWith(text, '[')) {
        consume(text, 1);
        text.removeLeading_wsnlhc(line);
        // Digits build the index until it passes kMaxArrayIndex; the remaining digits are skipped
        // and an error follows. Empty brackets read as index 0.
        std::int32_t index = 0;
        bool indexTooLarge = false;
        while (text.length > 0 && text.data[0] >= '0' && text.data[0] <= '9') {
          if (!indexTooLarge) {
            index = index * 10 + (text.data[0] - '0');
            indexTooLarge = index > kMaxArrayIndex;
          }
          consume(text, 1);
        }
        text.removeLeading_wsnlhc(line);
        if (indexTooLarge || !startsWith(text, ']')) {
          report(messages, line, "syntax error");
          return false;
        }
        consume(text, 1);
        ++targetDepth;
        if (tooDeep(messages, line, targetDepth)) return false;
        // An existing scalar is wrapped so that it becomes element 0: after a := x, the statement
        // a[1] = y gives [x y].
        if (target == nullptr) {
          target = &current->addNode(key);
          target->makeArray();
        } else if (target->kind == ConfigValue::kindNone) {
          target->makeArray();
        } else if (target->kind != ConfigValue::kindArray) {
          target->wrapInArray();
        }
        // The non-const operator[] appends none elements up to the index.
        target = &(*target)[index];
        text.removeLeading_wsnlhc(line);
      }
      if (tooDeep(messages, line, targetDepth)) return false;

      // Operators.
      std::int32_t op = 0;
      // op holds the operator's first byte, or '=' when none of the two-byte operators matched.
      if (text.length >= 2 && text.data[1] == '=') {
        if (text.data[0] == ':') op = ':';
        if (text.data[0] == '+') op = '+';
        if (text.data[0] == '-') op = '-';
        if (op != 0) consume(text, 2);
      }
      if (op == 0 && startsWith(text, '=')) {
        op = '=';
        consume(text, 1);
      }
      if (op != 0) {
        text.removeLeading_wsnlhc(line);
        bool ok;
        // For a missing key, '-=' parses the value and drops it; every other operator creates the
        // node and sets it, so '=' and '+=' act like ':='.
        if (target == nullptr) {
          if (op == '-') {
            // Nothing to remove from: the value is read and dropped.
            ConfigValue scratch;
            ok = scratch.set(text, line, messages, targetDepth);
          } else {
            ok = current->addNode(key).set(text, line, messages, targetDepth);
          }
        } else if (op == '=') {
          // '=' merges into structures, ':=' replaces, '+=' appends, and '-=' parses into scratch
          // and removes an equal value.
          ok = target->update(text, line, messages, targetDepth);
        } else if (op == ':') {
          ok = target->set(text, line, messages, targetDepth);
        } else if (op == '+') {
          ok = target->add(text, line, messages, targetDepth);
        } else {
          ConfigValue scratch;
          ok = scratch.set(text, line, messages, targetDepth);
          if (ok) target->remove(scratch);
        }
        if (!ok) return false;
        // The statement ends; the next one starts again from this structure.
        break;  // next statement
      }

      // A dot descends, creating an empty structure when the key is missing or none; a text or
      // array value is an error.
      if (startsWith(text, '.')) {
        consume(text, 1);
        if (target == nullptr) {
          current = &current->addNode(key).makeStruct();
        } else if (target->kind == ConfigValue::kindNone) {
          current = &target->makeStruct();
        } else if (target->kind == ConfigValue::kindStruct) {
          current = target->structure;
        } else {
          String message;
          message.format("%n is not a struct", key);
          report(messages, line, message);
          return false;
        }
        // The depth includes any index level, so a[0].b counts three levels below the depth of
        // this load_ call.
        currentDepth = targetDepth;
        continue;  // the next key follows the dot at once
      }

      // Not a statement: report it and read a new key right here.
      report(messages, line, "'=' or ':=' or '+=' or '-=' expected");
    }
  }
}

// ---------------------------------------------------------------- lookups

const ConfigValue* Config::findConfigValue(const PureString& key) const {
  std::int32_t dot = 0;
  while (dot < key.length && key.data[dot] != '.') ++dot;
  if (dot == key.length) {
    const ConfigNode* node = findNode(key);
    return node != nullptr ? &node->value : nullptr;
  }
  const ConfigNode* node = findNode(PureString(key.data, dot));
  if (node == nullptr || node->value.kind != ConfigValue::kindStruct) return nullptr;
  // Only the first dot splits: the rest is one plain key of the structure.
  const ConfigNode* inner =
      node->value.structure->findNode(PureString(key.data + dot + 1, key.length - dot - 1));
  return inner != nullptr ? &inner->value : nullptr;
}

ConfigValue* Config::findConfigValue(const PureString& key) {
  return const_cast<ConfigValue*>(static_cast<const Config*>(this)->findConfigValue(key));
}

// A missing key is fatal here; findConfigValue or getl suit optional keys.
const ConfigValue& Config::operator[](const PureString& key) const {
  const ConfigValue* value = findConfigValue(key);
  if (value == nullptr) JY_FATAL("missing configuration value");
  return *value;
}

// Unlike the const form, this does not split at dots; a missing key is added as a none value.
ConfigValue& Config::operator[](const PureString& key) {
  ConfigNode* node = findNode(key);
  return node != nullptr ? node->value : addNode(key);
}

// Creates an empty structure when the key is missing, and is fatal when the key holds anything but
// a structure.
Config* Config::subConfig(const PureString& key) {
  ConfigNode* node = findNode(key);
  if (node == nullptr) return &addNode(key).makeStruct();
  if (node->value.kind != ConfigValue::kindStruct) JY_FATAL("configuration value is not a structure");
  return node->value.structure;
}

// A missing key leaves out unchanged, so the caller presets the default; a value that is not text
// is fatal.
void Config::getl(const PureString& key, std::int32_t& out) const {
  const ConfigNode* node = findNode(key);
  if (node == nullptr) return;
  if (node->value.kind != ConfigValue::kindText) JY_FATAL("configuration value is not text");
  out = node->value.text().asS32();
}

void Config::getl(const PureString& key, float& out) const {
  const ConfigNode* node = findNode(key);
  if (node == nullptr) return;
  if (node->value.kind != ConfigValue::kindText) JY_FATAL("configuration value is not text");
  out = node->value.text().asFloat();
}

// Returns false and leaves out unchanged when the key is missing or its value is not a valid
// 32-bit integer; never fatal.
bool Config::egetl(const PureString& key, std::int32_t& out) const {
  const ConfigNode* node = findNode(key);
  if (node == nullptr || !node->value.isS32()) return false;
  out = node->value.text().asS32();
  return true;
}

// The same contract as the integer form, with isFloat as the check.
bool Config::egetl(const PureString& key, float& out) const {
  const ConfigNode* node = findNode(key);
  if (node == nullptr || !node->value.isFloat()) return false;
  out = node->value.text().asFloat();
  return true;
}

}  // namespace Jy
