/*
 * Converts a text table skeleton into its binary form in two steps. First, one pass over the lines
 * classifies each one and collects the objects, property values and connections. Lines naming
 * unknown objects or properties are dropped, as the text reader drops them. Second, Output appends
 * everything to the caller's vector: the identity, the object list, one property group per run of
 * lines about the same object, and then the connections. Repeated texts shrink to 16-bit indices
 * into a dictionary that grows in the order the texts are first written.
 */
#include "tools/bvx/BvxWriter.h"

#include <map>
#include <utility>

#include "jy/io/InputStream.h"
#include "vornix/VXEngine.h"
#include "vornix/VXSkeleton.h"
#include "vornix/VXTarget.h"

namespace BvxTool {

namespace {

// kEnd closes the property groups and the connection list, marks a text written for the first
// time, and stands for a reference with no target. Texts stop at 254 bytes because the length byte
// 255 means null.
constexpr std::uint16_t kEnd = 0xFFFF;
constexpr std::size_t kMaxText = 254;

class Output {
 public:
  explicit Output(std::vector<std::uint8_t>& bytes) : mBytes(bytes) {}

  // Low byte first: 0x1234 is written as 34 12.
  void U16(std::uint16_t v) {
    mBytes.push_back(static_cast<std::uint8_t>(v));
    mBytes.push_back(static_cast<std::uint8_t>(v >> 8));
  }
  // A length byte and the bytes; a null text is the length 255.
  void Str(const char* data, std::size_t n, bool null) {
    if (null) {
      mBytes.push_back(255);
      return;
    }
    // Callers keep n within kMaxText, so the length byte never reaches the null marker 255.
    mBytes.push_back(static_cast<std::uint8_t>(n));
    mBytes.insert(mBytes.end(), data, data + n);
  }
  // A back reference to a text written before, else 0xFFFF and the text.
  void Dict(const Jy::PureString& text) {
    const bool null = text.data == nullptr;
    const std::string key =
        null ? std::string() : std::string(text.data, static_cast<std::size_t>(text.length));
    // The bool in the key keeps a null text apart from an empty one, although both have an empty
    // string. Indices follow first use: the first new text gets 0, the next 1. A later repeat
    // writes only its index.
    const auto found = mDictionary.find({null, key});
    if (found != mDictionary.end()) {
      U16(found->second);
      return;
    }
    const auto index = static_cast<std::uint16_t>(mDictionary.size());
    mDictionary.emplace(std::make_pair(null, key), index);
    U16(kEnd);
    Str(key.data(), key.size(), null);
  }
  // With 65535 texts stored, the next index would equal kEnd. WriteBvx checks this only after
  // everything is written.
  bool DictFull() const { return mDictionary.size() >= kEnd; }

 private:
  std::vector<std::uint8_t>& mBytes;
  std::map<std::pair<bool, std::string>, std::uint16_t> mDictionary;
};

struct Object {
  std::string type;
  std::string name;
  VXTargetDesc* desc = nullptr;
};

// A reference holds the target object's index, or kEnd when none was found. Any other value holds
// its text, or null for None.
struct Value {
  std::uint16_t object;
  std::string property;
  bool reference;
  std::uint16_t target;  // references
  bool null;             // other values: the word None
  std::string text;
};

struct Connection {
  std::uint16_t source;
  std::string signal;
  std::uint16_t target;
  std::string slot;
};

std::string Text(const VXToken& token) {
  return std::string(token.text, static_cast<std::size_t>(token.length));
}

const VXPropertyDesc* FindProperty(const VXTargetDesc* desc, const Jy::PureString& name) {
  for (const VXPropertyDesc& property : desc->properties) {
    if (property.name.view() == name) return &property;
  }
  return nullptr;
}

}  // namespace

bool WriteBvx(const std::string& text, std::vector<std::uint8_t>& out, std::string& error) {
  // The type descriptions must be set up before FindType can resolve the type table's names.
  VXTypeInitializer::Get().InitializeTypes();
  Jy::MemoryInputStream stream(text.data(), static_cast<std::int32_t>(text.size()));
  VXTextInputStream in(stream);
  VXTokenizer t;
  Jy::ConstString line;
  Jy::DynamicArray<VXStr> types;
  std::string id;
  bool hasID = false;
  std::vector<Object> objects;
  std::map<std::string, std::uint16_t> byShortID;  // a later object takes the name over
  std::vector<Value> values;
  std::vector<Connection> connections;
  // Records the reader's current line in the message and returns false, so that return fail(...)
  // ends WriteBvx.
  auto fail = [&](const std::string& why) {
    error = "line " + std::to_string(in.GetLineNumber()) + ": " + why;
    return false;
  };
  // Fails for an empty token or an unknown short ID. Callers then skip the line rather than fail.
  auto find = [&](const VXToken& token, std::uint16_t& index) {
    const auto found = byShortID.find(Text(token));
    if (found == byShortID.end() || token.length == 0) return false;
    index = found->second;
    return true;
  };

  while (in.ReadLine(line)) {
    t.Parse(line);
    switch (VXClassifyLine(t)) {
      case VXLineKind::kSkip:
      case VXLineKind::kTooShort:
        break;
      case VXLineKind::kTypeTable:
        VXEngine::ParseTypes(in, types);
        break;
      case VXLineKind::kIdentity:
        id = Text(t[2]);
        hasID = true;
        break;
      case VXLineKind::kObject: {
        std::int32_t number = -1;
        // The type number indexes the types read from an earlier type table line. With no table
        // yet, the count is zero and every number fails.
        if (!VXTypeNumber(t[4], types.count, number)) return fail("type number outside the type table");
        Object object{std::string(types[number].data, static_cast<std::size_t>(types[number].length)),
                      Text(t[6]), nullptr};
        std::int32_t size = 0;
        if (!VXTarget::FindType(types[number].view(), object.desc, size) || object.desc->creator == nullptr) {
          return fail("unknown type " + object.type);
        }
        if (object.type.size() > kMaxText || object.name.size() > kMaxText) return fail("name too long");
        if (objects.size() >= VXEngine::kMaxObjects) return fail("too many objects");
        byShortID[Text(t[0])] = static_cast<std::uint16_t>(objects.size());
        objects.push_back(object);
        break;
      }
      case VXLineKind::kConnection: {
        Connection c{0, Text(t[4]), 0, Text(t[8])};
        // A connection with an unknown end is dropped, not reported.
        if (!find(t[0], c.source) || !find(t[6], c.target)) break;
        if (c.signal.size() > kMaxText || c.slot.size() > kMaxText) return fail("port name too long");
        connections.push_back(c);
        break;
      }
      case VXLineKind::kProperty: {
        std::uint16_t index = 0;
        if (!find(t[0], index)) break;
        // Whether a value is stored as an object index or as text follows from the property's
        // provider, not from how the value is written.
        const VXPropertyDesc* property = FindProperty(objects[index].desc, t[2].view());
        if (property == nullptr) break;
        Value v{index, Text(t[2]), property->provider->IsObject(), kEnd, false, std::string()};
        const Jy::PureString value = VXValueText(t[4]);
        if (v.reference) {
          // Resolved as the text reader does: by short ID among the objects so far.
          if (value.data != nullptr) find(t[4], v.target);
        } else {
          v.null = value.data == nullptr;
          v.text = v.null ? std::string() : Text(t[4]);
          if (v.text.size() > kMaxText) return fail("value text too long");
        }
        values.push_back(v);
        break;
      }
    }
  }

  out.clear();
  Output o(out);
  // With no identity line, the identity is written as null (255).
  o.Str(id.data(), id.size(), !hasID);
  for (const Object& object : objects) {
    o.Dict(Jy::PureString(object.type.data(), static_cast<std::int32_t>(object.type.size())));
    o.Str(object.name.data(), object.name.size(), false);
  }
  o.Dict("END");
  // One group per run of lines about the same object keeps the lines' order.
  for (std::size_t i = 0; i < values.size();) {
    const std::uint16_t object = values[i].object;
    o.U16(object);
    for (; i < values.size() && values[i].object == object; ++i) {
      const Value& v = values[i];
      o.Dict(Jy::PureString(v.property.data(), static_cast<std::int32_t>(v.property.size())));
      if (v.reference) {
        o.U16(v.target);
      } else {
        o.Dict(v.null ? Jy::PureString()
                      : Jy::PureString(v.text.data(), static_cast<std::int32_t>(v.text.size())));
      }
    }
    o.Dict("END");
  }
  o.U16(kEnd);
  for (const Connection& c : connections) {
    o.U16(c.source);
    o.Dict(Jy::PureString(c.signal.data(), static_cast<std::int32_t>(c.signal.size())));
    o.U16(c.target);
    o.Dict(Jy::PureString(c.slot.data(), static_cast<std::int32_t>(c.slot.size())));
  }
  o.U16(kEnd);
  // The vector is already filled when this fails.
  if (o.DictFull()) {
    error = "more than 65535 distinct texts";
    return false;
  }
  return true;
}

}  // namespace BvxTool
