/*
 * Type registrations and creators for the vertex program kinds. Each creator reads one u32
 * parameter, and run stops with a fatal error.
 */
#include "jy/scene/VertexProgram.h"

#include "jy/base/Fatal.h"
#include "jy/io/InputStream.h"
#include "jy/scene/ForceLink.h"

// Named by the link aggregators (ForceLink.h).
namespace Jy::ForceLink {
const std::uint8_t vertexPrograms = 1;
}  // namespace Jy::ForceLink

namespace Jy {

namespace {

[[maybe_unused]] const TypeInfo* const registered[] = {&VertexProgram_ClipSpacePush::staticTypeInfo(),
                                                       &VertexProgram_ModelSpacePush::staticTypeInfo(),
                                                       &VertexProgram_CartoonPush::staticTypeInfo()};

}  // namespace

VertexProgram* VertexProgram_creator::create(InputStream&) const { return nullptr; }

template <class T>
VertexProgram* VertexProgram_creatorOf<T>::create(InputStream& stream) const {
  // With fewer than 4 bytes left the result is null, before anything is allocated.
  if (!stream.mayHold_(4)) return nullptr;
  auto* program = new T;
  program->parameter = stream.fread_u32();
  return program;
}

// create is defined only here, so each kind's creator is instantiated explicitly for the header's
// declarations to link.
template class VertexProgram_creatorOf<VertexProgram_ClipSpacePush>;
template class VertexProgram_creatorOf<VertexProgram_ModelSpacePush>;
template class VertexProgram_creatorOf<VertexProgram_CartoonPush>;

void VertexProgram::run(Graphics&, VerteXX&) { JY_FATAL("vertex programs do not run on this back end"); }

}  // namespace Jy
