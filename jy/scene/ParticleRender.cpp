// Drawing particle emitters: the sprite vertex fill with its specialised
// loops, the per-context vertex buffers, and mesh particles.

#include <GLES2/gl2.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "jy/base/Fatal.h"
#include "jy/core/Log.h"
#include "jy/render/GlApi.h"
#include "jy/render/Graphics.h"
#include "jy/render/PassParameters.h"
#include "jy/scene/GeneralMesh.h"
#include "jy/scene/MultiStreamStaticMesh.h"
#include "jy/scene/ParticleEmitter.h"
#include "jy/scene/Scene.h"

namespace Jy::Fp {

namespace {

// 1024 / 2pi in single precision: radians to sine-table steps.
constexpr float kAngleToIndex = 162.97466f;

// Words of the emitter's entry in a context's buffer table.
constexpr int wordUses = 0;
// Words 1 and 2 hold the two GL buffer names, indexed by currentBuffer. Words 3 and 4 hold their
// byte sizes.
constexpr int wordBuffer0 = 1;
constexpr int wordSize0 = 3;

// Texture coordinates of vertices 0 to 3 by mirror index (bit 0 across,
// bit 1 up and down).
constexpr float kLayouts[4][4][2] = {
    {{0, 0}, {0, 1}, {1, 0}, {1, 1}},
    {{1, 0}, {1, 1}, {0, 0}, {0, 1}},
    {{0, 1}, {0, 0}, {1, 1}, {1, 0}},
    {{1, 1}, {1, 0}, {0, 1}, {0, 0}},
};

// What every particle of one fill shares.
struct FillSetup {
  // The view's across and up half axes as the orientation turns them, and
  // the axis the camera looks along.
  Vector3_float a, b, viewAxis;
  // Either Particle::mirrorUp, when a mirroring local-space model turns stretched particles, or 0.
  // It is XORed into each particle's mirror bits before the layout is picked.
  std::uint32_t drawMirror;
};

// Reads elements 4r to 4r + 2. For the camera, rows 0, 1 and 2 serve as its right, up and view
// axes.
Vector3_float row(const Matrix_float& m, int r) { return {m.m[4 * r], m.m[4 * r + 1], m.m[4 * r + 2]}; }

FillSetup fillSetup(const ParticleEmitter& e, const Matrix_float& model, const Matrix_float& camera,
                    DisplayOrientation orientation) {
  Vector3_float right = row(camera, 0), up = row(camera, 1), view = row(camera, 2);
  std::uint32_t drawMirror = 0;
  // In local space the camera axes are taken into the emitter's frame by dot products with the
  // model's rows, so the axes match positions that are kept in that frame.
  if ((e.flags & ParticleEmitter::flagLocalSpace) != 0) {
    Matrix_float s = model;
    // The scale is removed so that the dot products only turn the axes and never lengthen them.
    s.removeScale();
    const Vector3_float r0 = row(s, 0), r1 = row(s, 1), r2 = row(s, 2);
    const auto toLocal = [&](const Vector3_float& w) {
      return Vector3_float{dot(r0, w), dot(r1, w), dot(r2, w)};
    };
    right = toLocal(right);
    up = toLocal(up);
    view = toLocal(view);
    // A negative determinant means the model mirrors. For stretched particles the view axis is
    // negated and each particle's up mirror bit is toggled through drawMirror.
    if (e.kind() == ParticleEmitter::kindStretched && determinant3x3(s) < 0.0f) {
      view = -view;
      drawMirror = Particle::mirrorUp;
    }
  }
  // Half axes: a corner at c ± x ± y then makes a quad whose full width is the size.
  const Vector3_float rh = right * 0.5f, uh = up * 0.5f;
  Vector3_float p = uh, q = rh;
  // The result is returned as a = q, b = p. Orientation 0 gives (right/2, up/2), 1 gives (up/2,
  // -right/2), 2 negates both, and 3 gives (-up/2, right/2).
  switch (orientation) {
    case 1:
      p = -rh;
      q = uh;
      break;
    case 2:
      p = -uh;
      q = -rh;
      break;
    case 3:
      p = rh;
      q = -uh;
      break;
    default:
      break;
  }
  return FillSetup{q, p, view, drawMirror};
}

// A curve without keys: its straight line, exactly as evaluate computes it.
float line(const ParticleParameter& c, float x) { return c.start + (c.end - c.start) * x; }

// A keyed curve through the particle's segment index, moved forward when the
// age has passed its end since the step; equal to evaluate.
float onKeys(const ParticleParameter& c, std::uint8_t stored, float x) {
  std::int32_t s = stored;
  // When the stored index has no next key, the curve is read through evaluate. Otherwise the walk
  // only moves forward, which holds because ages only grow between steps, and it stops before the
  // last segment as segmentAt does.
  if (s + 1 >= c.keys.count) return c.evaluate(x);
  while (s + 2 < c.keys.count && c.keys.items[s + 1].time < x) ++s;
  return c.onSegment(s, x);
}

std::int32_t tableIndex(float angle) {
  // The table has 1024 steps per turn, so an angle of pi gives t of about 512.
  const float t = angle * kAngleToIndex;
  // Beyond the int range the truncation is undefined: such angles face the
  // camera unturned.
  return t > -2147483520.0f && t < 2147483520.0f ? static_cast<std::int32_t>(t) : 0;
}

void facingAxes(const Vector3_float& a, const Vector3_float& b, float angle, float sx, float sy,
                Vector3_float& x, Vector3_float& y) {
  const std::int32_t k = tableIndex(angle);
  // Masking with 1023 wraps negative indices too. The cosine is read a quarter turn, 256 steps,
  // further on.
  const float sine = psSinTable[k & 1023];
  const float cosine = psSinTable[(k + 256) & 1023];
  // Turns the (a, b) pair by the angle, then scales the two results by the across and up sizes.
  x = (a * cosine - b * sine) * sx;
  y = (a * sine + b * cosine) * sy;
}

// Along the velocity: as long as sx x (A + B x speed factor x speed), sy
// wide. A particle at rest or moving along the view axis has no such
// direction and faces the camera unturned at the same size instead.
void stretchedAxes(const FillSetup& s, const Vector3_float& v, float lengthTerm, float speedTerm,
                   float speedFactor, float sx, float sy, Vector3_float& x, Vector3_float& y) {
  const float speed = v.length();
  const Vector3_float across = cross(s.viewAxis, v);
  const float width = across.length();
  // The negated tests also send NaN lengths to the unturned fallback.
  if (!(speed > 0.0f) || !(width > 0.0f)) {
    x = s.a * sx;
    y = s.b * sy;
    return;
  }
  // Since v / speed is a unit vector, |x| = sx / 2 × (lengthTerm + speedTerm × speedFactor ×
  // speed). With sx = 1, lengths 2 and 0.5, factor 1 and speed 4, |x| = 2, so the quad is 4 long.
  x = v * (sx / 2.0f * (lengthTerm / speed + speedTerm * speedFactor));
  // across / width is a unit vector, so y has length sy / 2 and the quad is sy wide.
  y = across * (sy / (2.0f * width));
}

// general reads through evaluate and line reads start to end without the keys. keys reads from the
// particle's stored segment, and constant is the line read once per fill at 0.
enum class Read { general, line, keys, constant };

// One fill loop; the variants differ only in how they read the curves and
// which kinds they take, so they write what the general loop writes.
template <Read Size, Read Alpha, Read Colour, int Kind, bool Textured>
void fillLoop(const ParticleEmitter& e, const FillSetup& s, float* out, std::int32_t first,
              std::int32_t last) {
  const ParticleParameter* curves = e.parameters;
  // The how argument is a template argument at every call, so each variant takes one fixed branch.
  const auto read = [&](Read how, int curve, std::uint8_t segment, float a) {
    const ParticleParameter& c = curves[curve];
    switch (how) {
      case Read::line:
      case Read::constant:
        return line(c, a);
      case Read::keys:
        return onKeys(c, segment, a);
      case Read::general:
        break;
    }
    return c.evaluate(a);
  };
  float red = 0.0f, green = 0.0f, blue = 0.0f;
  // A constant colour is the line's value at age 0, read once for the whole fill.
  if constexpr (Colour == Read::constant) {
    red = line(curves[ParticleEmitter::curveRed], 0.0f);
    green = line(curves[ParticleEmitter::curveGreen], 0.0f);
    blue = line(curves[ParticleEmitter::curveBlue], 0.0f);
  }
  // Tile counts below 1 count as 1.
  const std::int32_t across = std::max(e.tilesAcross, 1);
  const std::int32_t down = std::max(e.tilesDown, 1);
  std::int32_t acrossShift = 0;
  while ((1 << acrossShift) < across && acrossShift < 30) ++acrossShift;
  const float tileU = 1.0f / static_cast<float>(across);
  const float tileV = 1.0f / static_cast<float>(down);
  // Only the general loop is textured, so every other variant writes the plain 0 to 1 layout.
  const bool tiled = Textured && e.textureMode() != ParticleEmitter::textureNone;
  // A negative Kind reads the emitter's kind at fill time, and any other value fixes it.
  const std::uint32_t kind = Kind < 0 ? e.kind() : static_cast<std::uint32_t>(Kind);
  const Particle* pool = e.particles();

  for (std::int32_t i = first; i < last; ++i) {
    const Particle& p = pool[i];
    const float a = p.age;
    const float sx = read(Size, ParticleEmitter::curveSizeAcross, p.segments[1], a) * p.size;
    const float sy = read(Size, ParticleEmitter::curveSizeUp, p.segments[2], a) * p.size;
    if constexpr (Colour != Read::constant) {
      // The segment argument 0 is ignored here, because colour is read as a line or through
      // evaluate, and neither of these uses a segment.
      red = read(Colour, ParticleEmitter::curveRed, 0, a);
      green = read(Colour, ParticleEmitter::curveGreen, 0, a);
      blue = read(Colour, ParticleEmitter::curveBlue, 0, a);
    }
    const float alpha = read(Alpha, ParticleEmitter::curveAlpha, p.segments[0], a);

    Vector3_float x, y;
    // Curves the variants never see keyed are read as lines there.
    constexpr Read other = Kind < 0 ? Read::general : Read::line;
    // Kinds other than facing take the axes stretched along the velocity.
    if (kind == ParticleEmitter::kindFacing) {
      const float angle = read(other, ParticleEmitter::curveRotation, 0, a) * p.rotationSpeed + p.startAngle;
      facingAxes(s.a, s.b, angle, sx, sy, x, y);
    } else {
      const float speedFactor = read(other, ParticleEmitter::curveSpeedFactor, 0, a);
      stretchedAxes(s, p.velocity, e.stretch[0], e.stretch[1], speedFactor, sx, sy, x, y);
    }

    // Bits 1 and 2 of the particle flags pick one of the four layouts, once drawMirror has been
    // XORed in.
    const std::uint32_t mirror = ((p.flags ^ s.drawMirror) >> 1) & 3u;
    const float(*layout)[2] = kLayouts[mirror];
    float scaleU = 1.0f, scaleV = 1.0f, originU = 0.0f, originV = 0.0f;
    if (tiled) {
      const float f = std::floor(p.frame);
      // Frames are kept within the frame count, far inside the int range.
      const auto frame = static_cast<std::int32_t>(f > 0.0f && f < 2147483520.0f ? f : 0.0f);
      scaleU = tileU;
      scaleV = tileV;
      originU = static_cast<float>(frame & (across - 1)) / static_cast<float>(across);
      originV = static_cast<float>(frame >> acrossShift) / static_cast<float>(down);
    }

    const Point3_float& c = p.position;
    // Vertices 0 to 3 sit at -x+y, -x-y, +x+y and +x-y, in the order that kLayouts lists their
    // texture coordinates.
    const Vector3_float corners[4] = {c - x + y, c - x - y, c + x + y, c + x - y};
    for (int v = 0; v < 4; ++v) {
      // Each particle writes 4 vertices of 9 floats: 3 for position, 2 for texture and 4 for
      // colour. The offset counts from first, so a piece starts at out.
      float* o = out + (static_cast<std::ptrdiff_t>(i - first) * 4 + v) * 9;
      o[0] = corners[v].x;
      o[1] = corners[v].y;
      o[2] = corners[v].z;
      if (tiled) {
        o[3] = layout[v][0] * scaleU + originU;
        o[4] = layout[v][1] * scaleV + originV;
      } else {
        o[3] = layout[v][0];
        o[4] = layout[v][1];
      }
      o[5] = red;
      o[6] = green;
      o[7] = blue;
      o[8] = alpha;
    }
  }
}

using FillLoop = void (*)(const ParticleEmitter&, const FillSetup&, float*, std::int32_t, std::int32_t);

// Numbers 1 to 6 pick a specialised loop. Any other number, 0 included, takes the general textured
// loop that reads every curve through evaluate.
FillLoop fillLoopOf(std::int32_t variant) {
  switch (variant) {
    case 1:
      return &fillLoop<Read::line, Read::line, Read::constant, ParticleEmitter::kindFacing, false>;
    case 2:
      return &fillLoop<Read::keys, Read::line, Read::constant, ParticleEmitter::kindFacing, false>;
    case 3:
      return &fillLoop<Read::line, Read::keys, Read::constant, ParticleEmitter::kindFacing, false>;
    case 4:
      return &fillLoop<Read::line, Read::keys, Read::constant, ParticleEmitter::kindStretched, false>;
    case 5:
      return &fillLoop<Read::line, Read::keys, Read::line, ParticleEmitter::kindFacing, false>;
    case 6:
      return &fillLoop<Read::line, Read::keys, Read::line, ParticleEmitter::kindStretched, false>;
    default:
      return &fillLoop<Read::general, Read::general, Read::general, -1, true>;
  }
}

}  // namespace

// Gives one particle's axes from a and b as passed, with every curve read through evaluate. The
// stretched path gets a setup with drawMirror 0, which stretchedAxes does not read.
void ParticleEmitter::calculateXY(Vector3_float a, Vector3_float b, Vector3_float viewAxis,
                                  std::int32_t index, Vector3_float& x, Vector3_float& y, float sizeAcross,
                                  float sizeUp) const {
  const Particle& p = pool_[index];
  if (kind() == kindFacing) {
    const float angle = parameters[curveRotation].evaluate(p.age) * p.rotationSpeed + p.startAngle;
    facingAxes(a, b, angle, sizeAcross, sizeUp, x, y);
    return;
  }
  const FillSetup s{a, b, viewAxis, 0};
  stretchedAxes(s, p.velocity, stretch[0], stretch[1], parameters[curveSpeedFactor].evaluate(p.age),
                sizeAcross, sizeUp, x, y);
}

void ParticleEmitter::fillSpriteVertices(float* out, const Matrix_float& model, const Matrix_float& camera,
                                         DisplayOrientation orientation, std::int32_t variant,
                                         std::int32_t first, std::int32_t last) const {
  if (first >= last) return;
  // A variant chosen for other curves would misread them.
  const std::int32_t chosen = variant == fillVariant ? variant : 0;
  // The setup is built once per call and shared by every particle in the range.
  fillLoopOf(chosen)(*this, fillSetup(*this, model, camera, orientation), out, first, last);
}

std::int32_t ParticleEmitter::fillSpriteVertexBuffer(void* out, const Matrix_float& model,
                                                     const Matrix_float& camera,
                                                     DisplayOrientation orientation) const {
  // Fills every live particle from the start of out. The return value counts indices, 6 per quad.
  fillSpriteVertices(static_cast<float*>(out), model, camera, orientation, fillVariant, 0, count);
  return 6 * count;
}

void ParticleEmitter::render(Graphics& graphics, PassParameters_* pass, const float* matrices,
                             std::uint32_t passArgument) const {
  // With no live particles, nothing is bound or drawn.
  if (count <= 0) return;
  if (kind() == kindMesh)
    renderMesh(graphics, pass, matrices, passArgument);
  else
    renderSprite(graphics, pass, matrices, passArgument);
}

void ParticleEmitter::renderSprite(Graphics& graphics, PassParameters_* pass, const float* matrices,
                                   std::uint32_t passArgument) const {
  GraphicsContext& context = graphics.context();
  // Never uploaded to this context: there are no buffers to fill.
  if (repositorySlot >= context.simpleMeshNodes().count) return;
  const std::uint32_t* words = context.simpleMeshNodes().items[repositorySlot].words;
  // currentBuffer picks which of the two buffers this draw fills, and it is flipped after each
  // draw.
  const GLuint buffer = words[wordBuffer0 + currentBuffer];
  if (buffer == 0) return;
  // Never more than the buffer or the shared quad indices hold.
  const std::int32_t held = static_cast<std::int32_t>(
      std::min<std::uint32_t>(words[wordSize0 + currentBuffer] / particleBytes, GraphicsContext::kQuadCount));
  // For example, a size of 4 × particleBytes with 10 live particles draws 4.
  const std::int32_t n = std::min(count, held);
  if (n <= 0) return;

  Matrix_float model;
  std::copy(matrices, matrices + 16, model.m);
  const std::int32_t variant = fillVariant;
  glBindBuffer(GL_ARRAY_BUFFER, buffer);
  // Written whole when the buffer maps; through the scratch buffer, in as
  // many pieces as it takes.
  std::int32_t written = 0;
  while (written < n) {
    std::int32_t piece = n - written;
    // Asks for the rest of the particles at byte offset written × particleBytes.
    void* out = context.mapBuffer(GL_ARRAY_BUFFER, piece * particleBytes, written * particleBytes);
    if (out == nullptr) {
      // When the rest cannot be mapped in one go, the piece is cut to what the scratch buffer
      // holds and mapped again. A capacity below one particle ends the fill.
      piece = std::min(piece, context.scratchBufferCapacity() / particleBytes);
      if (piece > 0) out = context.mapBuffer(GL_ARRAY_BUFFER, piece * particleBytes, written * particleBytes);
    }
    // A failed map stops the fill, and the particles written so far are still drawn.
    if (out == nullptr) break;
    fillSpriteVertices(static_cast<float*>(out), model, graphics.cameraMatrix(), context.orientation, variant,
                       written, written + piece);
    // The unmap works on GL_ARRAY_BUFFER, so this buffer is bound again first.
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    // Contents the driver lost are not drawn: the next draw fills again.
    if (!context.unmapBuffer(GL_ARRAY_BUFFER)) {
      written = 0;
      break;
    }
    written += piece;
  }
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  if (written == 0) return;

  glBindBuffer(GL_ARRAY_BUFFER, buffer);
  // All quads share one index buffer, at 6 indices per quad.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, context.quadIndexBuffer());
  std::uint32_t mask = 0;
  if (pass != nullptr) {
    struct Binding {
      int attribute;
      GLint size;
      std::uintptr_t offset;
    };
    // Byte offsets within a vertexBytes vertex, as the fill writes them: position at 0 (3 floats),
    // texture at 12 (2) and colour at 20 (4).
    const Binding bindings[] = {{PassParameters_::attributePos, 3, 0},
                                {PassParameters_::attributeTex0, 2, 12},
                                {PassParameters_::attributeColor, 4, 20}};
    for (const Binding& b : bindings) {
      const std::int16_t location = pass->attributes[b.attribute];
      // A negative location means the pass does not use the attribute, so it stays out of the
      // mask.
      if (location < 0) continue;
      glVertexAttribPointer(static_cast<GLuint>(location), b.size, GL_FLOAT, GL_FALSE, vertexBytes,
                            reinterpret_cast<const void*>(b.offset));
      mask |= 1u << location;
    }
  }
  graphics.setVertexAttribArrayEnable(mask);
  if (Material* m = material()) m->setPass(graphics, pass, matrices, passArgument);
  glDrawElements(GL_TRIANGLES, 6 * written, GL_UNSIGNED_SHORT, nullptr);
  // The other buffer is filled at the next draw.
  currentBuffer ^= 1;
}

void ParticleEmitter::renderMesh(Graphics& graphics, PassParameters_* pass, const float* matrices,
                                 std::uint32_t passArgument) const {
  // A mesh is drawn only when the first one is a MultiStreamStaticMesh; dynamic_cast gives null
  // for any other type.
  const auto* mesh =
      meshes.count > 0 ? dynamic_cast<const MultiStreamStaticMesh*>(meshes.items[0].get()) : nullptr;
  if (mesh == nullptr) {
    // The flag is static, so the message is logged once for all emitters together.
    static bool logged = false;
    logOnce(logged, "mesh particles without a static mesh first in their list are not drawn");
    return;
  }
  Matrix_float model;
  std::copy(matrices, matrices + 16, model.m);
  const bool local = (flags & flagLocalSpace) != 0;
  // The emitter's own visibility code gives way to each particle's.
  const std::uint32_t argument = passArgument & ~(3u << 16);
  for (std::int32_t i = 0; i < count; ++i) {
    const Particle& p = pool_[i];
    const float a = p.age;
    Matrix_float m = Matrix_float::identity;
    Quaternion_float q;
    // Each particle turns about its own axis by the rotation curve times its spin, plus its start
    // angle.
    q.setRotation(p.axis, parameters[curveRotation].evaluate(a) * p.rotationSpeed + p.startAngle);
    q.setRotationTo(m);
    const float size = parameters[curveSizeAcross].evaluate(a) * p.size;
    // Scales the upper-left 3x3 evenly: k % 4 == 3 skips elements 3, 7 and 11, the fourth element
    // of each of the first three rows.
    for (int k = 0; k < 12; ++k) {
      if (k % 4 != 3) m.m[k] *= size;
    }
    // Elements 12 to 14 hold the translation.
    m.m[12] = p.position.x;
    m.m[13] = p.position.y;
    m.m[14] = p.position.z;
    // Particles kept in the emitter's space move with its node.
    if (local) multiply(&m, &model, &m);
    float particleMatrices[48];
    std::uint32_t visibility = 0;
    // A null result skips the particle, so it is not drawn.
    if (mesh->calculateRenderMatrices(visibility, particleMatrices, graphics, m, argument) == nullptr)
      continue;
    for (const MultiStreamStaticMeshSurface* s : mesh->surfaces)
      s->render(graphics, pass, particleMatrices, argument | (visibility & 3u) << 16);
  }
}

void ParticleEmitter::upload(GraphicsContext& context, bool flag) {
  RenderableSurface::upload(context, flag);
  for (SharedPointer<Mesh>& mesh : meshes) {
    for (std::int32_t s = 0; s < mesh->nSurfaces(); ++s) mesh->surface(s).upload(context, flag);
  }
  // Each upload starts filling again from buffer 0.
  currentBuffer = 0;
  std::uint32_t* words = context.simpleMeshNodes().items[repositorySlot].words;
  // Word 0 counts uploads to this slot and is counted up before the test. Only the first upload
  // creates buffers, and mesh emitters count too, so removeFrom counts down in step.
  if (words[wordUses]++ != 0) return;
  // Mesh particles draw from their meshes' buffers only.
  if (!spriteKind()) return;
  // Clamped to [0, kQuadCount], so a buffer never holds more quads than the shared index buffer
  // can draw.
  const std::int32_t quads = std::clamp(capacity, 0, GraphicsContext::kQuadCount);
  const auto bytes = static_cast<std::uint32_t>(quads * particleBytes);
  GLuint names[2] = {};
  glGenBuffers(2, names);
  for (int b = 0; b < 2; ++b) {
    glBindBuffer(GL_ARRAY_BUFFER, names[b]);
    // Storage is reserved without data; renderSprite fills it by mapping.
    glBufferData(GL_ARRAY_BUFFER, bytes, nullptr, GL_DYNAMIC_DRAW);
    words[wordBuffer0 + b] = names[b];
    words[wordSize0 + b] = bytes;
  }
  glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void ParticleEmitter::removeFrom(GraphicsContext& context) {
  RenderableSurface::removeFrom(context);
  for (SharedPointer<Mesh>& mesh : meshes) {
    for (std::int32_t s = 0; s < mesh->nSurfaces(); ++s) mesh->surface(s).removeFrom(context);
  }
  // A slot beyond this context's table was never given words here.
  if (repositorySlot >= context.simpleMeshNodes().count) return;
  std::uint32_t* words = context.simpleMeshNodes().items[repositorySlot].words;
  // Never uploaded here: nothing to count down.
  if (words[wordUses] == 0 || --words[wordUses] != 0) return;
  // The names are copied before the words are zeroed, so they can still be deleted.
  const GLuint names[2] = {words[wordBuffer0], words[wordBuffer0 + 1]};
  for (int b = 0; b < 2; ++b) words[wordBuffer0 + b] = words[wordSize0 + b] = 0;
  // Mesh emitters never created names, so two zero names skip the delete.
  if (names[0] != 0 || names[1] != 0) glDeleteBuffers(2, names);
}

}  // namespace Jy::Fp
