/*
 * Produces the shader text for one section of a compiled effect header and keeps the shared pool
 * of program blocks. getFilteredShaderCode splits the header into lines, tracks the JYBEGIN/JYEND
 * section markers and copies the wanted lines, passing each through rewriteConstructors while
 * siOS8HackEnabled is set. addToPool and removeFromPool keep one heap copy per distinct byte block
 * with a use count, all under m_poolMutex. Nodes freed at count zero stay in the array and are
 * reused by later blocks.
 */
#include <cstring>
#include <string>

#include "jy/render/EffectRecords.h"

namespace Jy {

// getFilteredShaderCode reads this once per line, so its value during that call decides the
// rewrite.
bool EffectRecords::siOS8HackEnabled = false;

namespace {

struct Rule {
  const char* search;
  const char* replacement;
};

// In order: where two rules find text in one line, the earlier one rewrites
// it first.
constexpr Rule kConstructorRules[] = {
    {"mul(pos4_t(", "mul(vec4("},
    {" = normal_t(mul(normal4_t(", " = vec3(mul(vec4("},
    {" = mul(pos4_t(", " = mul(vec4("},
    {"o_view = view_t(wpos", "o_view = vec3(wpos"},
    {" = normal_t(normalize", " = vec3(normalize"},
    {" = view_t(normalize", " = vec3(normalize"},
    {" = lightDir_t(reflect", " = vec3(reflect"},
    {" = color1_t(saturate", " = float(saturate"},
    {" = color4_t(tex2D", " = vec4(tex2D"},
    {" = view2_t(2.0*", " = vec2(2.0*"},
    {" = color3_t(0.0", " = vec3(0.0"},
    {" = color4_t(  (", " = vec4(  ("},
    {" = view_t(reflect", " = vec3(reflect"},
    {" = color4_t(o_color", " = vec4(o_color"},
    {" = color3_t(1,", "= vec3(1,"},
    {" = color3_t(lightDiffuseColor", " = vec3(lightDiffuseColor"},
    {" = color3_t(light2DiffuseColor", " = vec3(light2DiffuseColor"},
    {" += color3_t(light2DiffuseColor", " += vec3(light2DiffuseColor"},
    {" = color4_t(ambientColor", " = vec4(ambientColor"},
    {" += tex2_t(deltaU", " += vec2(deltaU"},
    {" = color3_t(0,", " = vec3(0,"},
    {"*color4_t(ambientColor", "*vec4(ambientColor"},
    {" = color4_t(color3_t(1.0", " = vec4(vec3(1.0"},
    {" = color4_t(diffuse", " = vec4(diffuse"},
    {" *= color4_t(tex2D", " *= vec4(tex2D"},
    {"lowp ivec4 vm_indices = lowp ivec4(jointIndices);", "ivec4 vm_indices = ivec4(jointIndices);"},
    {"vertexMatrix[3] = lowp vec4(0, 0, 0, 1);", "vertexMatrix[3] = vec4(0, 0, 0, 1);"},
    {"pos4_t(pos, 1.0)", "vec4(pos, 1.0)"},
    {"normal4_t(normal, 0.0)", "vec4(normal, 0.0)"},
    {"alpha_t(tex2D", "float(tex2D"},
    {" = alpha_t(saturate", " = float(saturate"},
    {" = color3_t(edgeColor", " = vec3(edgeColor"},
    {"tex2_t(0.5,", "vec2(0.5,"},
    {"tex_t(sin", "float(sin"},
    {"tex_t(cos", "float(cos"},
    {"tex2_t(ptex0.x", "vec2(ptex0.x"},
    {"+tex2_t(deltaU2", "+vec2(deltaU2"},
    {"+tex2_t(ptex1tx", "+vec2(ptex1tx"},
    {"/tex2_t(tileU2", "/vec2(tileU2"},
    {"/tex2_t(tileU", "/vec2(tileU"},
    {"+tex2_t(ptex0tx", "+vec2(ptex0tx"},
    {"+tex2_t(deltaU", "+vec2(deltaU"},
    {" = color4_t(o_pcolor", " = vec4(o_pcolor"},
    {" = color3_t(1.0", " = vec3(1.0"},
    {" = color4_t(1.0", " = vec4(1.0"},
    {" = color4_t(vcolorAndAlpha", " = vec4(vcolorAndAlpha"},
    {" = tex_t(floor(", " = float(floor("},
    {" = tex2_t(ptex1.", " = vec2(ptex1."},
    {"*color4_t(color3_t(1.0", "*vec4(vec3(1.0"},
    {" = tex2_t(deltaU,", " = vec2(deltaU,"},
    {" += color3_t(rimLightColor", " += vec3(rimLightColor"},
    {"*color4_t(diffuse", "*vec4(diffuse"},
    {" += color3_t(1.0", " += vec3(1.0"},
    {" += color3_t((lightSpecularColor*", " += vec3((lightSpecularColor*"},
    {" = color3_t(ambientColor+", " = vec3(ambientColor+"},
    {" = color3_t(color3_t(1.0", " = vec3(vec3(1.0"},
    {" = color4_t(o_pcolor", " = vec4(o_pcolor"},
    {" = color4_t(", " = vec4("},
    {" = color4_t(o_pcolor*", " = vec4(o_pcolor*"},
    {" *= alpha_t(saturate", " *= float(saturate"},
    {" = envDir_t(reflect", " = vec3(reflect"},
    {" = color3_t(texCUBE", " = vec3(texCUBE"},
};
// This fixes the rule count; adding or removing a rule means updating this number.
static_assert(sizeof(kConstructorRules) / sizeof(kConstructorRules[0]) == 62);

// The length test comes first, so memcmp never reads past the end of the line.
bool startsWith(const char* line, std::size_t length, const char* prefix) {
  const std::size_t n = std::strlen(prefix);
  return length >= n && std::memcmp(line, prefix, n) == 0;
}

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

// Each rule replaces only its first match per sweep, so a line with the same pattern twice needs
// two sweeps. For example, in " c = color4_t(color3_t(1.0), 1.0);" the rule " =
// color4_t(color3_t(1.0" gives " c = vec4(vec3(1.0), 1.0);". The later general " = color4_t(" rule
// alone would have left the inner color3_t.
bool EffectRecords::rewriteConstructors(std::string& line) {
  // Every replacement removes a "_t(" or a "lowp" and adds neither, so the
  // sweeps end.
  bool changedAny = false;
  for (;;) {
    bool changed = false;
    for (const Rule& rule : kConstructorRules) {
      const std::size_t at = line.find(rule.search);
      if (at == std::string::npos) continue;
      line.replace(at, std::strlen(rule.search), rule.replacement);
      changed = true;
    }
    // The loop returns only after a sweep in which no rule matched, reporting whether any earlier
    // sweep changed the line.
    if (!changed) return changedAny;
    changedAny = true;
  }
}

void EffectRecords::getFilteredShaderCode(const PureString& code, const PureString& section,
                                           bool keepUnsectioned, String& out) {
  std::string result;
  std::string line;
  bool sectionOpen = false;
  std::string openName;
  const char* text = code.data;
  // A null pointer or a length of zero or less gives an empty text and so an empty result.
  const std::size_t size = text != nullptr && code.length > 0 ? static_cast<std::size_t>(code.length) : 0;
  const std::string wanted(
      section.data != nullptr ? section.data : "",
      section.data != nullptr && section.length > 0 ? static_cast<std::size_t>(section.length) : 0);
  std::size_t start = 0;
  while (start < size) {
    const void* newline = std::memchr(text + start, '\n', size - start);
    const std::size_t end =
        newline != nullptr ? static_cast<std::size_t>(static_cast<const char*>(newline) - text) : size;
    std::size_t length = end - start;
    // Only a '\r' before a found '\n' is removed; a last line without '\n' keeps its '\r'.
    if (newline != nullptr && length > 0 && text[end - 1] == '\r') --length;
    const char* p = text + start;
    start = end + 1;

    if (length == 0) continue;
    if (startsWith(p, length, "#line")) continue;
    if (length > 10 && startsWith(p, length, "// JYBEGIN ")) {
      // The name starts after the 11-character prefix and is trimmed of blanks on both sides: "//
      // JYBEGIN  vs  " yields "vs". A second JYBEGIN replaces the open name, and any line starting
      // with "// JYEND" closes it.
      std::size_t first = 11;
      std::size_t last = length;
      while (first < last && isBlank(p[first])) ++first;
      while (last > first && isBlank(p[last - 1])) --last;
      openName.assign(p + first, last - first);
      sectionOpen = true;
      continue;
    }
    if (startsWith(p, length, "// JYEND")) {
      sectionOpen = false;
      continue;
    }
    // With section "ps" and keepUnsectioned true, only lines inside "ps" sections are kept; with
    // keepUnsectioned false, lines outside any section are kept too. An empty section name with
    // keepUnsectioned true keeps the unsectioned lines.
    const bool keep = sectionOpen ? openName == wanted : (!keepUnsectioned || wanted.empty());
    if (!keep) continue;
    if (siOS8HackEnabled) {
      line.assign(p, length);
      rewriteConstructors(line);
      result += line;
    } else {
      result.append(p, length);
    }
    result += '\n';
  }
  out.set(result.data(), static_cast<std::int32_t>(result.size()));
}

DynamicArray<EffectRecords::PoolNode> EffectRecords::m_pool;
Mutex EffectRecords::m_poolMutex;

namespace {

// A free node has null bytes and never matches, so lookups skip freed slots.
bool sameBytes(const EffectRecords::PoolNode& node, StaticArray<const unsigned char> bytes) {
  return node.bytes != nullptr && node.length == bytes.count &&
         std::memcmp(node.bytes, bytes.items, static_cast<std::size_t>(bytes.count)) == 0;
}

}  // namespace

// An equal block gets one more count and the pooled address back. Otherwise a copy is made and
// stored in the first free slot seen, or appended. Callers always get the pool's copy, not their
// own bytes.
StaticArray<const unsigned char> EffectRecords::addToPool(StaticArray<const unsigned char> bytes) {
  if (bytes.count <= 0) return {};
  MutexLock lock(m_poolMutex);
  std::int32_t freeNode = -1;
  for (std::int32_t i = 0; i < m_pool.count; ++i) {
    PoolNode& node = m_pool.items[i];
    if (sameBytes(node, bytes)) {
      ++node.refCount;
      return StaticArray<const unsigned char>(node.bytes, node.length);
    }
    // The first free slot is only remembered while the search goes on, since a matching block
    // later in the pool must win over reuse.
    if (freeNode < 0 && node.refCount == 0) freeNode = i;
  }
  auto* copy = new unsigned char[static_cast<std::size_t>(bytes.count)];
  std::memcpy(copy, bytes.items, static_cast<std::size_t>(bytes.count));
  const PoolNode node{1, bytes.count, copy};
  if (freeNode >= 0) {
    m_pool.items[freeNode] = node;
  } else {
    m_pool.add(node);
  }
  return StaticArray<const unsigned char>(copy, bytes.count);
}

// The block is found by content, not address, so any equal bytes release it. At zero the copy is
// deleted and the slot marked free, but the slot stays, so node indices do not shift.
void EffectRecords::removeFromPool(StaticArray<const unsigned char> bytes) {
  if (bytes.count <= 0) return;
  MutexLock lock(m_poolMutex);
  for (std::int32_t i = 0; i < m_pool.count; ++i) {
    PoolNode& node = m_pool.items[i];
    if (!sameBytes(node, bytes)) continue;
    if (--node.refCount == 0) {
      delete[] node.bytes;
      node.bytes = nullptr;
      node.length = 0;
    }
    return;
  }
  JY_FATAL("a program block that is not pooled is released");
}

// Free slots are counted too, since nodes are never removed.
std::int32_t EffectRecords::poolNodeCount() {
  MutexLock lock(m_poolMutex);
  return m_pool.count;
}

// An index outside the pool reads as 0, the same as a free slot.
std::int32_t EffectRecords::poolRefCount(std::int32_t node) {
  MutexLock lock(m_poolMutex);
  return node >= 0 && node < m_pool.count ? m_pool.items[node].refCount : 0;
}

}  // namespace Jy
