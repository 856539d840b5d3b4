#pragma once

#include <cstdint>
#include <string>

#include "jy/containers/Array.h"
#include "jy/containers/DynamicArray.h"
#include "jy/containers/ObjectLifetimeManager.h"
#include "jy/containers/StaticArray.h"
#include "jy/core/IString.h"
#include "jy/core/Mutex.h"
#include "jy/core/String.h"
#include "jy/render/ShaderParameter.h"

namespace Jy {

// One render or sampler state of a compiled effect: what `value` means
// depends on the state; floats are kept as their bit pattern.
struct StateEntry {
  std::int32_t id;
  std::int32_t value;
};

// What an effect material is made of, below the model side that draws it
// (EffectMaterial derives from this): the records the effect compiler fills
// from effect source text, the filter that cuts one shader's code out of the
// shared compiled code, and the pool of program blocks all effect materials
// share.
class EffectRecords {
 public:
  struct Sampler {
    IString name;
    // In source order; empty when the declaration has no state block.
    Array<StateEntry> states;
  };

  struct Pass {
    IString name;
    // The program bytes and parameters the runtime pools per pass.
    StaticArray<const unsigned char> vertexProgram;
    Array<ShaderParameter> vertexParameters;
    StaticArray<const unsigned char> pixelProgram;
    Array<ShaderParameter> pixelParameters;
    // Render states in statement order.
    Array<StateEntry> states;
    // Shader entry functions and profiles; null when not given or "NULL".
    IString vertexFunction;
    IString vertexProfile;
    IString pixelFunction;
    IString pixelProfile;
    // The runtime's copy of `states`.
    Array<StateEntry> compiledStates;
    Array<String> auxStrings1;
    Array<String> auxStrings2;
    // Positions a material record names for the pass's program blocks (in
    // the model's shader-program table) and its state list (in its raw-data
    // table), until they are resolved.
    std::uint32_t vertexProgramIndex = 0;
    std::uint32_t pixelProgramIndex = 0;
    std::uint32_t stateBlobIndex = 0;
  };

  struct Technique {
    IString name;
    // Bit 0: the last pass is not drawn, its states are restored at the end;
    // bit 1: render priority.
    std::uint32_t flags = 0;
    // The technique drawn for each level code ((code >> 4) & 15).
    std::uint8_t lod[16] = {};
    Array<Pass> passes;
  };

  // ---- shader code

  // The lines of a compiled effect header that make one shader: the
  // unsectioned lines (only when keepUnsectioned is false; with it set
  // they count as a section with the empty name) and those of the section
  // opened by "// JYBEGIN <name>" up to "// JYEND", each followed by a line
  // feed. Empty lines and "#line" lines are left out; "\r\n" counts as a
  // line end. Lines of any length.
  static void getFilteredShaderCode(const PureString& code, const PureString& section, bool keepUnsectioned,
                                    String& out);
  // Rewrites the typedef-named constructors older GLSL compilers reject to
  // their plain types, rule by rule, until a whole sweep changes nothing.
  // Returns whether the line changed.
  static bool rewriteConstructors(std::string& line);
  // Shader sources built while this is set get rewriteConstructors; set
  // while a table is shown, cleared when it ends or the game pauses. What
  // counts is its value when a material is first uploaded to a context.
  static bool siOS8HackEnabled;

  // ---- program pool: every distinct program block once, counted

  struct PoolNode {
    std::int32_t refCount;
    std::int32_t length;
    unsigned char* bytes;  // owned; null while the node is free
  };
  // The pooled copy of the bytes (one more count); an empty block gives an
  // empty view and leaves the pool alone.
  static StaticArray<const unsigned char> addToPool(StaticArray<const unsigned char> bytes);
  // One count less; the bytes go at 0. A block not in the pool stops the
  // program.
  static void removeFromPool(StaticArray<const unsigned char> bytes);
  // Counts of the pool's nodes, for inspection.
  static std::int32_t poolNodeCount();
  static std::int32_t poolRefCount(std::int32_t node);

 private:
  static DynamicArray<PoolNode> m_pool;
  static Mutex m_poolMutex;
};

// Each record owns its heap parts through pointers only.
template <>
struct IsRelocatable<EffectRecords::Sampler> : std::true_type {};
template <>
struct IsRelocatable<EffectRecords::Pass> : std::true_type {};
template <>
struct IsRelocatable<EffectRecords::Technique> : std::true_type {};
template <>
struct IsRelocatable<EffectRecords::PoolNode> : std::true_type {};

}  // namespace Jy
