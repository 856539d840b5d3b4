/*
 * Keeps reference-counted tables of compiled shaders and linked programs, so that equal sources
 * share one GL shader and an equal pair of shaders shares one GL program. createShader looks a
 * source up by its key before compiling, and createProgram looks up its two shader names before
 * linking; a hit only raises the count. The delete calls only count down through release, and
 * cleanup's sweep deletes the entries at count 0 in GL, shaders before programs. A failed compile
 * or link writes the driver's info log through logShaderInfo and keeps no entry.
 */
#include "jy/render/GlslManager.h"

#include <cstring>
#include <string>

#include "jy/base/Fatal.h"
#include "jy/core/Log.h"
#include "jy/render/GlApi.h"

namespace Jy {

namespace {

// Linear scan by GL name; the first match wins, and null means the manager holds no such name.
template <class Entry>
Entry* findByName(DynamicArray<Entry>& table, std::uint32_t name) {
  for (std::int32_t i = 0; i < table.count; ++i) {
    if (table.items[i].name == name) return &table.items[i];
  }
  return nullptr;
}

template <class Entry>
void release(DynamicArray<Entry>& table, std::uint32_t name) {
  Entry* entry = findByName(table, name);
  if (entry == nullptr) JY_FATAL("a GLSL object the manager did not make is released");
  // Only counts down: the GL object stays until cleanup() sweeps it, so an entry at count 0 that
  // is asked for again by createShader or createProgram is revived without a recompile or relink.
  --entry->count;
}

// Removes every entry nobody counts, the last entry moving into the hole
// (and being looked at next).
template <class Entry, class Delete>
void sweep(DynamicArray<Entry>& table, Delete deleteInGl) {
  // i stays put after a removal, so the entry moved into slot i is checked too. Example: counts
  // [A0, B1, C0]: A is deleted and C moves in, giving [C0, B1]; C is deleted and B moves in,
  // giving [B1]; then i advances.
  std::int32_t i = 0;
  while (i < table.count) {
    if (table.items[i].count != 0) {
      ++i;
      continue;
    }
    deleteInGl(table.items[i].name);
    table.items[i] = table.items[table.count - 1];
    table.resize(table.count - 1);
  }
}

}  // namespace

void logShaderInfo(std::uint32_t object, bool isProgram, const char* what) {
  GLint length = 0;
  if (isProgram) {
    glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length);
  } else {
    glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
  }
  std::string text;
  // GL's reported length counts the terminating NUL and written does not, so the second resize
  // drops it; with an empty log the message still names what failed.
  if (length > 0) {
    text.resize(static_cast<std::size_t>(length));
    GLsizei written = 0;
    if (isProgram) {
      glGetProgramInfoLog(object, length, &written, text.data());
    } else {
      glGetShaderInfoLog(object, length, &written, text.data());
    }
    text.resize(static_cast<std::size_t>(written > 0 ? written : 0));
  }
  JY_LOG(log_jy, logError, "%n failed: %n", what,
         PureString(text.data(), static_cast<std::int32_t>(text.size())));
}

std::uint32_t GlslManager::createShader(DynamicArray<ShaderEntry>& table, std::uint32_t kind,
                                        PureString source) {
  // A source whose key matches an entry reuses that entry's shader, even one at count 0 that is
  // waiting for cleanup.
  const SourceKey key = SourceKey::of(source);
  for (std::int32_t i = 0; i < table.count; ++i) {
    if (table.items[i].key == key) {
      ++table.items[i].count;
      return table.items[i].name;
    }
  }
  const GLuint shader = glCreateShader(kind);
  // The define line goes in as a separate first string, so the source is not copied; explicit
  // lengths mean neither text must end in NUL, and a null source text is passed as an empty
  // string.
  const GLchar* texts[2] = {kDefineLine, source.data != nullptr ? source.data : ""};
  const GLint lengths[2] = {static_cast<GLint>(std::strlen(kDefineLine)), source.length};
  glShaderSource(shader, 2, texts, lengths);
  glCompileShader(shader);
  GLint ok = GL_FALSE;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  // A failed compile deletes the GL shader and adds no entry, so a later call with the same source
  // compiles it again.
  if (ok != GL_TRUE) {
    logShaderInfo(shader, false,
                  kind == GL_VERTEX_SHADER ? "Vertex shader compile" : "Fragment shader compile");
    glDeleteShader(shader);
    return 0;
  }
  table.add(ShaderEntry{key, shader, 1});
  return shader;
}

std::uint32_t GlslManager::createVertexShader(PureString source) {
  return createShader(vertexShaders_, GL_VERTEX_SHADER, source);
}

std::uint32_t GlslManager::createFragmentShader(PureString source) {
  return createShader(fragmentShaders_, GL_FRAGMENT_SHADER, source);
}

std::uint32_t GlslManager::createProgram(std::uint32_t vertexShader, std::uint32_t fragmentShader) {
  // Programs are matched only by their two shader names, so one pair always maps to one program.
  for (std::int32_t i = 0; i < programs_.count; ++i) {
    ProgramEntry& entry = programs_.items[i];
    if (entry.vertexShader == vertexShader && entry.fragmentShader == fragmentShader) {
      ++entry.count;
      return entry.name;
    }
  }
  const GLuint program = glCreateProgram();
  glAttachShader(program, vertexShader);
  glAttachShader(program, fragmentShader);
  glLinkProgram(program);
  GLint ok = GL_FALSE;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  if (ok != GL_TRUE) {
    logShaderInfo(program, true, "Program link");
    glDeleteProgram(program);
    return 0;
  }
  programs_.add(ProgramEntry{vertexShader, fragmentShader, program, 1});
  return program;
}

void GlslManager::deleteVertexShader(std::uint32_t name) { release(vertexShaders_, name); }
void GlslManager::deleteFragmentShader(std::uint32_t name) { release(fragmentShaders_, name); }
void GlslManager::deleteProgram(std::uint32_t name) { release(programs_, name); }

void GlslManager::cleanup() {
  sweep(vertexShaders_, [](std::uint32_t name) { glDeleteShader(name); });
  sweep(fragmentShaders_, [](std::uint32_t name) { glDeleteShader(name); });
  sweep(programs_, [](std::uint32_t name) { glDeleteProgram(name); });
}

}  // namespace Jy
