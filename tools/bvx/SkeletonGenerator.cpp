/*
 * Writes a text skeleton for the named registered types. The text is random, but the same options
 * and seed always give the same text. Objects take the types in turn. Property and connection
 * lines come from Lcg draws, and each draw also advances the shared state, so skipped lines still
 * shift every later choice. ValueFor chooses a property's value from its provider's signature or
 * list definition. A connection is written only between a signal and a slot that PortsAgree
 * accepts.
 */
#include "tools/bvx/SkeletonGenerator.h"

#include <cstdio>
#include <vector>

#include "vornix/VXEngine.h"
#include "vornix/VXTarget.h"

namespace BvxTool {

namespace {

// A small deterministic generator (the bench and the corpora must not
// change between runs).
class Lcg {
 public:
  explicit Lcg(std::uint32_t seed) : mState(seed) {}
  // A linear congruential step, of which the bits above the lowest eight are used. For seed 0 the
  // state becomes 1013904223, shifted right by 8 that is 3960563, and Next(10) returns 3. A limit
  // of 0 returns 0 but still advances the state.
  std::uint32_t Next(std::uint32_t limit) {
    mState = mState * 1664525u + 1013904223u;
    return limit == 0 ? 0 : (mState >> 8) % limit;
  }

 private:
  std::uint32_t mState;
};

std::string Str(const VXStr& s) { return std::string(s.data, static_cast<std::size_t>(s.length)); }

bool StartsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

// The labels of a "StringListProvider([...])" definition.
std::vector<std::string> Labels(const std::string& definition) {
  std::vector<std::string> labels;
  std::size_t at = 0;
  // Each pair of quotes gives one label, and a final unpaired quote is ignored. For example,
  // StringListProvider(["a", "b"]) gives a and b.
  while ((at = definition.find('"', at)) != std::string::npos) {
    const std::size_t end = definition.find('"', at + 1);
    if (end == std::string::npos) break;
    labels.push_back(definition.substr(at + 1, end - at - 1));
    at = end + 1;
  }
  return labels;
}

struct Made {
  std::string shortID;
  VXTargetDesc* desc;
};

// The value text of a property, or empty when its kind is not known here.
std::string ValueFor(const VXPropertyDesc& property, const std::vector<Made>& made, Lcg& random) {
  VXPropertyValueProviderBase* provider = property.provider;
  const std::string signature = Str(provider->GetSignature());
  const std::string definition = Str(provider->GetDefinition(0));
  char buffer[64];
  if (provider->IsObject()) {
    // Up to eight random objects are tried. With the signature "VXTarget", any object is accepted.
    // When nothing fits, or no objects exist, the value is None.
    for (int tries = 0; tries < 8 && !made.empty(); ++tries) {
      const Made& candidate = made[random.Next(static_cast<std::uint32_t>(made.size()))];
      if (signature == "VXTarget" || VXTarget::IsInstanceOf(candidate.desc, provider->GetSignature())) {
        return candidate.shortID;
      }
    }
    return "None";
  }
  if (StartsWith(definition, "StringListProvider(")) {
    const std::vector<std::string> labels = Labels(definition);
    return labels.empty() ? std::string()
                          : "\"" + labels[random.Next(static_cast<std::uint32_t>(labels.size()))] + "\"";
  }
  // Values range from -100000 to 99999.
  if (signature == "s64" || signature == "int")
    return std::to_string(static_cast<std::int32_t>(random.Next(200000)) - 100000);
  if (signature == "float") {
    // Values range from -1000.000 to 999.999 with three decimals.
    std::snprintf(buffer, sizeof buffer, "%.3f",
                  (static_cast<double>(random.Next(2000000)) - 1000000.0) / 1000.0);
    return buffer;
  }
  if (signature == "bool") return random.Next(2) != 0 ? "True" : "False";
  if (signature == "VXStr" || signature == "VXUcs2")
    return "\"text " + std::to_string(random.Next(1000)) + "\"";
  if (signature == "[s64]" || signature == "[int]") {
    std::string list = "{";
    // A list has 0 to 4 items of 0 to 999 each, so n = 0 gives "{ }".
    const std::uint32_t n = random.Next(5);
    for (std::uint32_t i = 0; i < n; ++i) list += (i > 0 ? ", " : " ") + std::to_string(random.Next(1000));
    return list + " }";
  }
  // The caller skips a property whose value is empty.
  return std::string();
}

}  // namespace

bool GenerateSkeleton(const GeneratorOptions& options, std::string& text, std::string& error) {
  VXTypeInitializer::Get().InitializeTypes();
  if (options.types.empty()) {
    error = "no types";
    return false;
  }
  std::vector<VXTargetDesc*> descs;
  for (const std::string& name : options.types) {
    VXTargetDesc* desc = nullptr;
    std::int32_t size = 0;
    if (!VXTarget::FindType(Jy::PureString(name.data(), static_cast<std::int32_t>(name.size())), desc,
                            size) ||
        desc->creator == nullptr) {
      error = "unknown type " + name;
      return false;
    }
    descs.push_back(desc);
  }
  Lcg random(options.seed);
  text = "# generated skeleton\nsetupTypeTable([\n";
  for (const std::string& name : options.types) text += "    \"" + name + "\",\n";
  text += "])\nbd = \"generated\"\n";
  std::vector<Made> made;
  made.reserve(static_cast<std::size_t>(options.objects));
  for (std::int32_t i = 0; i < options.objects; ++i) {
    // The index is the type's place in the type table, because the table lists options.types in
    // the same order. With three types, o0 to o3 get the types 0, 1, 2 and 0.
    const std::size_t type = static_cast<std::size_t>(i) % descs.size();
    Made object{"o" + std::to_string(i), descs[type]};
    text += object.shortID + " = obj(" + std::to_string(type) + ", \"Table." + object.shortID + "\")\n";
    made.push_back(object);
  }
  // The options count attempts, not lines: objects without properties and values that come out
  // empty give no line.
  for (std::int32_t i = 0; i < options.properties && !made.empty(); ++i) {
    const Made& object = made[random.Next(static_cast<std::uint32_t>(made.size()))];
    const Jy::DynamicArray<VXPropertyDesc>& properties = object.desc->properties;
    if (properties.count == 0) continue;
    const VXPropertyDesc& property =
        properties[static_cast<std::int32_t>(random.Next(static_cast<std::uint32_t>(properties.count)))];
    const std::string value = ValueFor(property, made, random);
    if (value.empty()) continue;
    text += object.shortID + "." + Str(property.name) + " = " + value + "\n";
  }
  for (std::int32_t i = 0; i < options.connections && !made.empty(); ++i) {
    const Made& source = made[random.Next(static_cast<std::uint32_t>(made.size()))];
    const Made& target = made[random.Next(static_cast<std::uint32_t>(made.size()))];
    // When either end has no ports, the pair is skipped, after two draws.
    if (source.desc->signals.count == 0 || target.desc->slots.count == 0) continue;
    const VXSignalDesc& signal = source.desc->signals[static_cast<std::int32_t>(
        random.Next(static_cast<std::uint32_t>(source.desc->signals.count)))];
    // Only a slot that takes what the signal passes: the engine refuses the rest.
    std::vector<std::int32_t> agreeing;
    for (std::int32_t k = 0; k < target.desc->slots.count; ++k) {
      if (VXTarget::PortsAgree(signal, target.desc->slots[k])) agreeing.push_back(k);
    }
    // When no slot agrees, the attempt writes nothing.
    if (agreeing.empty()) continue;
    const VXSlotDesc& slot =
        target.desc->slots[agreeing[random.Next(static_cast<std::uint32_t>(agreeing.size()))]];
    text += source.shortID + ".connect(\"" + Str(signal.name) + "\", " + target.shortID + ", \"" +
            Str(slot.name) + "\")\n";
  }
  return true;
}

}  // namespace BvxTool
