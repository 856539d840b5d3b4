#pragma once

#include <cstdint>

#include "jy/containers/DynamicArray.h"
#include "jy/core/String.h"
#include "jy/render/SourceKey.h"

namespace Jy {

// Compiles and links the GLSL programs of effect materials on one context and
// shares them: equal source texts give one GL shader, one pair of shaders
// one GL program, each counted. Releasing only counts down; cleanup() deletes
// what nobody holds, between game states, so that a material reloaded by
// the next state finds its programs still there. Main thread, with the
// context current.
class GlslManager {
 public:
  // Every source is compiled with this line ahead of it.
  static constexpr const char* kDefineLine = "#define JY_NO_UNIFORM_BUFFERS\n";

  struct ShaderEntry {
    SourceKey key;
    std::uint32_t name;
    std::int32_t count;
  };
  struct ProgramEntry {
    std::uint32_t vertexShader;
    std::uint32_t fragmentShader;
    std::uint32_t name;
    std::int32_t count;
  };

  GlslManager() = default;
  GlslManager(const GlslManager&) = delete;
  GlslManager& operator=(const GlslManager&) = delete;

  // The GL name of the compiled source; 0 when it does not compile (the
  // driver's log is written to the engine log, nothing is kept): the
  // sources come from model files, whose load fails instead of the program.
  std::uint32_t createVertexShader(PureString source);
  std::uint32_t createFragmentShader(PureString source);
  // The GL name of the linked pair; 0 when it does not link (logged).
  std::uint32_t createProgram(std::uint32_t vertexShader, std::uint32_t fragmentShader);

  // Drop one count; a name the manager did not hand out stops the program.
  void deleteVertexShader(std::uint32_t name);
  void deleteFragmentShader(std::uint32_t name);
  void deleteProgram(std::uint32_t name);

  // Deletes in GL every shader and program whose count is 0 (the vertex
  // shaders, then the fragment shaders, then the programs).
  void cleanup();

  const DynamicArray<ShaderEntry>& vertexShaders() const { return vertexShaders_; }
  const DynamicArray<ShaderEntry>& fragmentShaders() const { return fragmentShaders_; }
  const DynamicArray<ProgramEntry>& programs() const { return programs_; }

 private:
  static std::uint32_t createShader(DynamicArray<ShaderEntry>& table, std::uint32_t kind, PureString source);

  DynamicArray<ShaderEntry> vertexShaders_;
  DynamicArray<ShaderEntry> fragmentShaders_;
  DynamicArray<ProgramEntry> programs_;
};

// Reads a failed shader's or program's info log into the engine log.
void logShaderInfo(std::uint32_t object, bool isProgram, const char* what);

}  // namespace Jy
