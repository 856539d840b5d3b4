#pragma once

// CPU vertex programs: record classes of a branch of the type registry
// whose one operation would process a vertex for the per-frame graphics
// interface. This back end cannot run them (run stops the program) and no
// reader of model data looks this branch up; the kinds keep their ids, names
// and creators.

#include <cstdint>

#include "jy/core/TypeInfo.h"

namespace Jy {

class Graphics;
class InputStream;
class VertexProgram;

// The vertex type of the programs' signature; nothing else uses it.
struct VerteXX {};

// Reads a program of one kind; null for the root, which has no record.
class VertexProgram_creator {
 public:
  VertexProgram_creator() = default;
  virtual ~VertexProgram_creator() = default;
  virtual VertexProgram* create(InputStream& stream) const;

 protected:
  VertexProgram_creator(const VertexProgram_creator&) = default;
  VertexProgram_creator& operator=(const VertexProgram_creator&) = default;
};

class VertexProgram : public TypeInfoableRoot<0xF000, VertexProgram, VertexProgram_creator> {
 public:
  static constexpr const char* typeInfoName = "VertexProgram";

  VertexProgram() = default;
  virtual ~VertexProgram() = default;
  VertexProgram(const VertexProgram&) = delete;
  VertexProgram& operator=(const VertexProgram&) = delete;

  // Not available on this back end: a fatal stop.
  virtual void run(Graphics& graphics, VerteXX& vertex);
};

// The creator of kind T: a u32 parameter.
template <class T>
class VertexProgram_creatorOf : public VertexProgram_creator {
 public:
  VertexProgram* create(InputStream& stream) const override;
};

// The three kinds, each with one stored parameter.
class VertexProgram_ClipSpacePush
    : public TypeInfoableDerived<0xF001, VertexProgram, VertexProgram_ClipSpacePush,
                                 VertexProgram_creatorOf<VertexProgram_ClipSpacePush>> {
 public:
  static constexpr const char* typeInfoName = "VertexProgram_ClipSpacePush";
  std::uint32_t parameter = 0;
};

class VertexProgram_ModelSpacePush
    : public TypeInfoableDerived<0xF002, VertexProgram, VertexProgram_ModelSpacePush,
                                 VertexProgram_creatorOf<VertexProgram_ModelSpacePush>> {
 public:
  static constexpr const char* typeInfoName = "VertexProgram_ModelSpacePush";
  std::uint32_t parameter = 0;
};

class VertexProgram_CartoonPush
    : public TypeInfoableDerived<0xF003, VertexProgram, VertexProgram_CartoonPush,
                                 VertexProgram_creatorOf<VertexProgram_CartoonPush>> {
 public:
  static constexpr const char* typeInfoName = "VertexProgram_CartoonPush";
  std::uint32_t parameter = 0;
};

}  // namespace Jy
