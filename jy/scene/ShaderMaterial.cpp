/*
 * Reads shader-material records and their layers, compares and clones them, and draws each layer
 * as one GL pass. Loading runs from ShaderMaterial_creator into load_, which creates each layer
 * through ecreateStoredRecord; SimpleShader::load reads the eight words both layer kinds share,
 * and a texture layer then queues its file in bitmapRepository and takes the texture later in
 * resolveReferences. upload counts uploads in the context's material entry and, on the first,
 * builds a ContextTable holding one compiled program and its uniform locations per present layer;
 * removeFrom frees it when the count drops back to zero. Drawing calls begin, then beginPass with
 * the pass index in the low four bits of the draw code, then setPass for a draw's culling and
 * matrices.
 */
#include "jy/scene/ShaderMaterial.h"

#include <GLES2/gl2.h>

#include <cmath>
#include <cstring>

#include "jy/base/Fatal.h"
#include "jy/core/Log.h"
#include "jy/core/String.h"
#include "jy/io/InputStream.h"
#include "jy/render/BitmapRepository.h"
#include "jy/render/Graphics.h"
#include "jy/render/GraphicsContext.h"
#include "jy/render/PassParameters.h"
#include "jy/scene/ForceLink.h"
#include "jy/scene/ModelMeta.h"
#include "jy/scene/RecordReader.h"
#include "jy/scene/StoredRecord.h"

namespace Jy::ForceLink {
const std::uint8_t shaderMaterials = 1;
}  // namespace Jy::ForceLink

namespace Jy {

namespace {

// Hands the reason to refuseRecord under the label "Shader material" and passes its answer back,
// so loaders can return it directly.
bool fail(const char* why) { return refuseRecord("Shader material", why); }

// A value in 0..1 as a colour byte, nearest with ties to even (the default
// rounding mode); NaN counts as 0.
std::uint8_t unitByte(float value) {
  // Any comparison with NaN is false, so this one test sends both NaN and negative values to 0.
  if (!(value >= 0.0f)) return 0;
  if (value > 1.0f) value = 1.0f;
  // Example: 0.5 gives 127.5, which rounds to the even 128; 2.0 is first clamped to 1 and gives
  // 255.
  return static_cast<std::uint8_t>(std::nearbyint(value * 255.0f));
}

// value x 255 rounded the same way, then clamped to 0..255.
std::uint8_t scaledByte(float value) {
  // Unlike unitByte, this clamps after scaling: 1.2 gives 306, then 255; -0.1 gives -25.5, rounded
  // to -26, then 0; NaN fails the test below and gives 0.
  const float scaled = std::nearbyint(value * 255.0f);
  if (!(scaled >= 0.0f)) return 0;
  return scaled > 255.0f ? 255 : static_cast<std::uint8_t>(scaled);
}

bool sameColour(const ColorRgba4u8& a, const ColorRgba4u8& b) {
  return a.red == b.red && a.green == b.green && a.blue == b.blue && a.alpha == b.alpha;
}

}  // namespace

// Concrete layer kinds override this; a record naming the root kind yields null.
Shader* Shader_creator::create(InputStream&, ModelMeta&) const {
  // The root kind and the simple shader read no records.
  return nullptr;
}

Shader::~Shader() = default;

void Shader::upload(GraphicsContext&, bool) const {}

bool Shader::resolveReferences() { return true; }

namespace Fp {

// ---- simple shaders ------------------------------------------------------

bool SimpleShader::load(InputStream& stream) {
  // The record is eight u32 words: mode, a word kept as is, culling, four colours and the bits of
  // the float value. A short word fails the load before any field is stored.
  RecordReader in(stream);
  std::uint32_t words[8];
  for (std::uint32_t& word : words) {
    if (!in.u32(word)) return fail("a shader record is short");
  }
  // Read as signed, so a word above 0x7FFFFFFF becomes negative and fails the range check below.
  mode = static_cast<std::int32_t>(words[0]);
  // Both come from the file: a mode or culling this back end does not know
  // fails the load instead of stopping the program later.
  if (mode < 0 || mode >= modeCount) return fail("a shader mode outside 0 to 3");
  // The word is compared unsigned against the largest culling value, so every larger word fails.
  if (words[2] > static_cast<std::uint32_t>(FaceCulling::front))
    return fail("a shader culling outside 0 to 2");
  secondWord = words[1];
  faceCulling = static_cast<FaceCulling>(words[2]);
  // Each colour takes its word's four bytes as they lie in memory, so the channel order follows
  // ColorRgba4u8's layout and the host's byte order rather than a numeric unpacking.
  for (int c = 0; c < 4; ++c) std::memcpy(&colours[c], &words[3 + c], 4);
  // The float takes the word's bits, not a numeric conversion of it.
  std::memcpy(&value, &words[7], 4);
  return true;
}

std::int32_t SimpleShader::neededComponents_() const {
  // Bit 1 (colours) for mode 1, bit 0 (normals) for the lit modes 2 and 3, nothing for flat mode
  // 0.
  static constexpr std::int32_t kComponents[modeCount] = {0, 2, 1, 1};
  if (mode < 0 || mode >= modeCount) JY_FATAL("a shader mode outside 0 to 3");
  return kComponents[mode];
}

void SimpleShader::setOn_(Graphics& graphics) const {
  // Only flat mode hands the graphics a single colour (colour 1); blending is always on and
  // culling comes from the record. Binding or clearing the texture is left to the subclasses'
  // setOn.
  graphics.shadingMode = mode;
  if (mode == 0) graphics.setColor(colours[1]);
  graphics.context().setBlending(true);
  graphics.setFaceCulling(faceCulling);
}

// Compares only what the mode's program reads: mode 1 no colour, mode 2 colours 0, 1 and 3, mode 3
// all four plus the exponent. Mode, secondWord and culling must match in every mode.
bool SimpleShader::equals_(const Shader& base) const {
  if (!base.isInstanceOf(SimpleShader::staticTypeInfo())) return false;
  const auto& other = static_cast<const SimpleShader&>(base);
  if (mode != other.mode || secondWord != other.secondWord || faceCulling != other.faceCulling) return false;
  switch (mode) {
    case 0:
      return sameColour(colours[1], other.colours[1]);
    case 1:
      return true;
    case 2:
      return sameColour(colours[0], other.colours[0]) && sameColour(colours[1], other.colours[1]) &&
             sameColour(colours[3], other.colours[3]);
    case 3:
      for (int c = 0; c < 4; ++c) {
        if (!sameColour(colours[c], other.colours[c])) return false;
      }
      return value == other.value;
    default:
      // A mode outside 0..3 stops the program here.
      JY_FATAL("a shader mode outside 0 to 3");
  }
}

// Copies every field whatever the mode; texture state is copied by TextureShader::clone.
void SimpleShader::copyTo_(SimpleShader& other) const {
  other.mode = mode;
  other.secondWord = secondWord;
  other.faceCulling = faceCulling;
  std::memcpy(other.colours, colours, sizeof colours);
  other.value = value;
}

void SimpleShader::animatableSet(int, float v) {
  // One byte for all four alphas: 0.25 gives 63.75, rounded to 64.
  const std::uint8_t alpha = unitByte(v);
  for (ColorRgba4u8& colour : colours) colour.alpha = alpha;
}

void SimpleShader::animatableSet(int slot, const Point3_float& v) {
  // Slot 5 or -1 both select colour 3; the colour's alpha is left as it was.
  ColorRgba4u8& colour = colours[slot >= 0 && slot <= 2 ? slot : 3];
  colour.red = scaledByte(v.x);
  colour.green = scaledByte(v.y);
  colour.blue = scaledByte(v.z);
}

// Either a fully loaded shader or null reaches the caller; a refused record deletes the half-built
// object.
Shader* SolidShader_creator::create(InputStream& stream, ModelMeta&) const {
  auto* shader = new SolidShader;
  if (!shader->load(stream)) {
    delete shader;
    return nullptr;
  }
  return shader;
}

Shader* SolidShader::clone() const {
  auto* copy = new SolidShader;
  copyTo_(*copy);
  return copy;
}

void SolidShader::setOn(Graphics& graphics) const {
  setOn_(graphics);
  graphics.setTexture(nullptr);
}

// ---- texture shaders -----------------------------------------------------

Shader* TextureShader_creator::create(InputStream& stream, ModelMeta& meta) const {
  // A texture record is the eight shader words, read first by load through its own reader, then a
  // short file name and one further word that is read and discarded.
  auto* shader = new TextureShader;
  RecordReader in(stream);
  IString file;
  std::uint32_t ignored = 0;
  if (!shader->load(stream)) {
    delete shader;
    return nullptr;
  }
  if (!in.shortName(file, false) || !in.u32(ignored)) {
    fail("a texture shader record is short");
    delete shader;
    return nullptr;
  }
  // The meta turns the name into a full path and the repository queues it; the index becomes a
  // texture only in resolveReferences.
  const String path = meta.fullPath(file.view());
  shader->textureIndex = bitmapRepository.addTexture(path, false);
  return shader;
}

TextureShader::~TextureShader() = default;

// The copy shares the same texture object through the shared pointer, not a new upload.
Shader* TextureShader::clone() const {
  auto* copy = new TextureShader;
  copyTo_(*copy);
  copy->textureIndex = textureIndex;
  copy->texture = texture;
  return copy;
}

void TextureShader::upload(GraphicsContext& context, bool freeAfterwards) const {
  // Nothing is uploaded while the texture is unresolved.
  if (texture) texture->upload(context, freeAfterwards);
}

void TextureShader::removeFrom(GraphicsContext& context) const {
  if (texture) texture->removeFrom(context);
}

void TextureShader::setOn(Graphics& graphics) const {
  setOn_(graphics);
  graphics.setTexture(texture.get());
}

bool TextureShader::resolveReferences() {
  // The entry may still be pending (null); the material asks again after
  // the textures load.
  if (textureIndex >= 0 && textureIndex < bitmapRepository.nTextures())
    texture = bitmapRepository.texture(textureIndex);
  // Always true, so a missing or pending texture never makes the material's resolveReferences
  // fail.
  return true;
}

bool TextureShader::equals_(const Shader& base) const {
  // Both must be texture layers with equal shared fields, and their textures must be the same
  // object; two unresolved layers (both null) compare equal.
  if (!base.isInstanceOf(TextureShader::staticTypeInfo()) || !SimpleShader::equals_(base)) return false;
  return texture.get() == static_cast<const TextureShader&>(base).texture.get();
}

void TextureShader::animatableSet(int slot, float v) {
  if (slot == 128) SimpleShader::animatableSet(slot, v);
}

// ---- the material --------------------------------------------------------

Material* ShaderMaterial_creator::create(InputStream& stream, ModelMeta& meta) const {
  return readMaterialRecord<ShaderMaterial>(stream, meta, "Shader material");
}

bool ShaderMaterial::load_(InputStream& stream, ModelMeta& meta) {
  RecordReader in(stream);
  std::uint8_t test = 0;
  std::uint8_t writes = 0;
  std::uint32_t count = 0;
  if (!in.u8(test) || !in.u8(writes) || !in.u32(count)) return fail("the record is short");
  // The count is checked before any shader is read, so at most eight slots are ever filled.
  if (count > static_cast<std::uint32_t>(maxShaders)) return fail("more than 8 shaders");
  depthTest = test != 0;
  depthWrites = writes != 0;
  for (std::uint32_t i = 0; i < count; ++i) {
    Shader* shader = nullptr;
    if (!ecreateStoredRecord<Shader_creator>(Shader::staticTypeInfo(), stream, shader, meta)) {
      return fail("a shader is of an unknown kind or cannot be read");
    }
    // nShaders grows only as each shader succeeds; on a later failure the shaders read so far stay
    // in the array and the destructor deletes them.
    shaders[nShaders++] = shader;
  }
  return true;
}

ShaderMaterial::~ShaderMaterial() {
  // Walks all eight slots, not just nShaders; slots never filled are null, and deleting null does
  // nothing.
  for (Shader*& shader : shaders) {
    delete shader;
    shader = nullptr;
  }
}

std::int32_t ShaderMaterial::shaderCount() const {
  std::int32_t n = 0;
  // Example: slots [A, null, B] give 2.
  for (std::int32_t i = 0; i < nShaders; ++i) n += shaders[i] != nullptr ? 1 : 0;
  return n;
}

const Shader& ShaderMaterial::shader(std::int32_t index) const {
  for (std::int32_t i = 0; i < nShaders; ++i) {
    if (shaders[i] == nullptr) continue;
    // Counts only present shaders: index 1 over [A, null, B] returns B. An index past the last
    // present shader stops the program.
    if (index-- == 0) return *shaders[i];
  }
  JY_FATAL("a shader material has no shader at that position");
}

Material* ShaderMaterial::clone() const {
  auto* copy = new ShaderMaterial;
  Material::copyTo_(*copy);
  copy->depthTest = depthTest;
  copy->depthWrites = depthWrites;
  copy->nShaders = nShaders;
  for (std::int32_t i = 0; i < nShaders; ++i)
    copy->shaders[i] = shaders[i] != nullptr ? shaders[i]->clone() : nullptr;
  return copy;
}

void ShaderMaterial::addTo(MaterialTable& table) {
  // With a model meta the layers are registered as animatables after the material, in slot order;
  // without one only the material goes into the table.
  if (ModelMeta* meta = table.modelMeta()) {
    addTo(*meta);
  } else {
    table.add(*this);
  }
}

void ShaderMaterial::addTo(ModelMeta& meta) {
  meta.add(*this);
  for (std::int32_t i = 0; i < nShaders; ++i) {
    if (shaders[i] != nullptr) shaders[i]->Animatable::addTo(meta);
  }
}

bool ShaderMaterial::resolveReferences(ModelMeta&) {
  for (std::int32_t i = 0; i < nShaders; ++i) {
    // Stops at the first layer that refuses; the layers shown here always accept.
    if (shaders[i] != nullptr && !shaders[i]->resolveReferences()) return false;
  }
  return true;
}

void ShaderMaterial::resolveBitmapReferences() {
  for (std::int32_t i = 0; i < nShaders; ++i) {
    // Results are ignored; this runs again once textures have loaded so pending layers can pick up
    // their texture.
    if (shaders[i] != nullptr) shaders[i]->resolveReferences();
  }
}

bool ShaderMaterial::equals_(const Material& base) const {
  if (!base.isInstanceOf(staticTypeInfo()) || !equals__(base)) return false;
  const auto& other = static_cast<const ShaderMaterial&>(base);
  if (depthTest != other.depthTest || depthWrites != other.depthWrites || nShaders != other.nShaders)
    return false;
  for (std::int32_t i = 0; i < nShaders; ++i) {
    const Shader* a = shaders[i];
    const Shader* b = other.shaders[i];
    if (a == nullptr || b == nullptr) {
      if (a != b) return false;
      continue;
    }
    // The type id check matters because SolidShader compares through SimpleShader::equals_, which
    // accepts any simple shader, so a solid and a texture layer with equal fields would otherwise
    // match.
    if (a->typeInfo().id() != b->typeInfo().id() || !a->equals_(*b)) return false;
  }
  return true;
}

// ---- drawing -------------------------------------------------------------

namespace {

// One program per mode, with and without a texture. Matrices arrive as the
// engine stores them (row vectors), so GL sees their transposes and the
// products are written matrix first. Lit modes take a white light at the
// viewer.
constexpr char kVertexBody[] = R"(
uniform mat4 world;
uniform mat4 worldViewProjection;
uniform vec3 worldCameraPosition;
attribute vec4 pos;
#if MODE == 1
attribute vec4 color;
varying vec4 o_colour;
#endif
#if MODE >= 2
attribute vec3 normal;
varying vec3 o_normal;
varying vec3 o_toEye;
#endif
#if TEXTURED
attribute vec2 tex0;
varying vec2 o_tex;
#endif
void main() {
  gl_Position = worldViewProjection * pos;
#if MODE == 1
  o_colour = color;
#endif
#if MODE >= 2
  o_normal = (world * vec4(normal, 0.0)).xyz;
  o_toEye = worldCameraPosition - (world * pos).xyz;
#endif
#if TEXTURED
  o_tex = tex0;
#endif
}
)";

// For lit modes: rgb is emitted plus ambient plus diffuse times facing, with facing the clamped
// cosine between normal and eye direction; alpha is colour 1's. Example: facing 0.5, diffuse red 1
// and no other colour give red 0.5. The specular exponent is raised to at least 1, and a texture
// scales all four channels.
constexpr char kFragmentBody[] = R"(
precision mediump float;
uniform vec4 colour0;
uniform vec4 colour1;
uniform vec4 colour2;
uniform vec4 colour3;
uniform float specularPower;
#if MODE == 1
varying vec4 o_colour;
#endif
#if MODE >= 2
varying vec3 o_normal;
varying vec3 o_toEye;
#endif
#if TEXTURED
uniform sampler2D layerTexture;
varying vec2 o_tex;
#endif
void main() {
#if MODE == 0
  vec4 c = colour1;
#elif MODE == 1
  vec4 c = o_colour;
#else
  float facing = max(dot(normalize(o_normal), normalize(o_toEye)), 0.0);
  vec3 rgb = colour3.rgb + colour0.rgb + colour1.rgb * facing;
#if MODE == 3
  rgb += colour2.rgb * pow(facing, max(specularPower, 1.0));
#endif
  vec4 c = vec4(rgb, colour1.a);
#endif
#if TEXTURED
  c *= texture2D(layerTexture, o_tex);
#endif
  gl_FragColor = c;
}
)";

void programSource(const char* body, std::int32_t mode, bool textured, String& out) {
  // Example: mode 2 textured gives "#define MODE 2", "#define TEXTURED 1", then the body, whose
  // #if blocks keep only that variant.
  out.format("#define MODE %n\n#define TEXTURED %n\n%n", mode, textured ? 1 : 0, PureString(body));
}

}  // namespace

// The passes of a material on one context: one per shader that is there.
struct ShaderMaterial::ContextTable {
  // GL names and locations for one layer; a location stays -1 when the program does not use that
  // uniform, and the draw code skips it. shader points into the material and is not owned.
  struct Pass : PassParameters_ {
    std::uint32_t vertexShader = 0;
    std::uint32_t fragmentShader = 0;
    std::uint32_t program = 0;
    std::int32_t colours[4] = {-1, -1, -1, -1};
    std::int32_t specularPower = -1;
    std::int32_t sampler = -1;
    const SimpleShader* shader = nullptr;
    const Texture* texture() const {
      return shader->isInstanceOf(TextureShader::staticTypeInfo())
                 ? static_cast<const TextureShader*>(shader)->texture.get()
                 : nullptr;
    }
  };
  // Filled in order for present layers only, so pass k is the k-th present shader and count equals
  // shaderCount.
  Pass passes[maxShaders];
  std::int32_t count = 0;
};

ShaderMaterial::ContextTable* ShaderMaterial::tableOn(GraphicsContext& context) const {
  // Null when the material has no slot or its slot lies past the manager's entries; otherwise the
  // entry's data, which is null until the first upload.
  if (slotIndex < 0 || slotIndex >= context.materialManager().count()) return nullptr;
  return static_cast<ContextTable*>(context.materialManager().entry(slotIndex).contextData);
}

void ShaderMaterial::upload(GraphicsContext& context, bool freeAfterwards) {
  for (std::int32_t i = 0; i < nShaders; ++i) {
    if (shaders[i] != nullptr) shaders[i]->upload(context, freeAfterwards);
  }
  // Without a slot the textures are uploaded but no programs are built, so begin answers 0 passes.
  if (slotIndex < 0) return;
  MaterialContextEntry& entry = context.materialManager().entry(slotIndex);
  // Post-increment: only the upload that finds the count at 0 builds programs; later ones only add
  // to the count.
  if (entry.uploadCount++ != 0) return;
  // The GL calls below act on the current context, so it is made current first.
  context.makeCurrent();
  auto* table = new ContextTable;
  GlslManager& glsl = context.glslManager();
  String source;
  for (std::int32_t i = 0; i < nShaders; ++i) {
    if (shaders[i] == nullptr) continue;
    // Every shader kind with a record is a simple shader.
    const auto& shader = static_cast<const SimpleShader&>(*shaders[i]);
    ContextTable::Pass& pass = table->passes[table->count++];
    pass.shader = &shader;
    const bool textured = shader.isInstanceOf(TextureShader::staticTypeInfo());
    programSource(kVertexBody, shader.mode, textured, source);
    pass.vertexShader = glsl.createVertexShader(source);
    programSource(kFragmentBody, shader.mode, textured, source);
    pass.fragmentShader = glsl.createFragmentShader(source);
    // A program is linked only when both stages compiled; the sources are built in, so any failure
    // stops the program.
    if (pass.vertexShader != 0 && pass.fragmentShader != 0)
      pass.program = glsl.createProgram(pass.vertexShader, pass.fragmentShader);
    if (pass.program == 0) JY_FATAL("a built-in shader-material program does not build");
    const GLuint program = pass.program;
    // Attribute and shared uniform locations go into the PassParameters_ tables by their standard
    // names, narrowed to 16 bits; -1 keeps its meaning.
    for (std::int32_t a = 0; a < PassParameters_::attributeCount; ++a) {
      pass.attributes[a] =
          static_cast<std::int16_t>(glGetAttribLocation(program, PassParameters_::kAttributeNames[a]));
    }
    for (std::int32_t u = 0; u < PassParameters_::uniformCount; ++u) {
      pass.uniforms[u] =
          static_cast<std::int16_t>(glGetUniformLocation(program, PassParameters_::kUniformNames[u]));
    }
    static const char* const kColourNames[4] = {"colour0", "colour1", "colour2", "colour3"};
    for (int c = 0; c < 4; ++c) pass.colours[c] = glGetUniformLocation(program, kColourNames[c]);
    pass.specularPower = glGetUniformLocation(program, "specularPower");
    pass.sampler = glGetUniformLocation(program, "layerTexture");
  }
  entry.contextData = table;
}

void ShaderMaterial::removeFrom(GraphicsContext& context) {
  for (std::int32_t i = 0; i < nShaders; ++i) {
    // Texture uploads are given back on every call, matching upload, which uploads them on every
    // call.
    if (shaders[i] != nullptr && shaders[i]->isInstanceOf(TextureShader::staticTypeInfo()))
      static_cast<const TextureShader*>(shaders[i])->removeFrom(context);
  }
  if (slotIndex < 0 || slotIndex >= context.materialManager().count()) return;
  MaterialContextEntry& entry = context.materialManager().entry(slotIndex);
  // Example: uploaded twice and removed once leaves the count at 1 and the programs in place. A
  // count already at 0 makes the call do nothing.
  if (entry.uploadCount <= 0 || --entry.uploadCount > 0) return;
  auto* table = static_cast<ContextTable*>(entry.contextData);
  // Cleared before deletion so tableOn reports nothing for this context from here on.
  entry.contextData = nullptr;
  if (table == nullptr) return;
  GlslManager& glsl = context.glslManager();
  for (std::int32_t k = 0; k < table->count; ++k) {
    const ContextTable::Pass& pass = table->passes[k];
    glsl.deleteProgram(pass.program);
    glsl.deleteFragmentShader(pass.fragmentShader);
    glsl.deleteVertexShader(pass.vertexShader);
  }
  delete table;
}

// Counts present layers without looking at the context; begin gives the count actually built, 0
// when not uploaded.
std::int32_t ShaderMaterial::nPasses(GraphicsContext&) const { return shaderCount(); }

std::int32_t ShaderMaterial::begin(GraphicsContext& context, std::int32_t) const {
  context.setDepthTest(depthTest);
  context.setDepthWrites(depthWrites);
  const ContextTable* table = tableOn(context);
  return table != nullptr ? table->count : 0;
}

PassParameters_* ShaderMaterial::beginPass(GraphicsContext& context, std::int32_t drawCode) const {
  ContextTable* table = tableOn(context);
  // Example: draw code 0x23 selects pass 3. Masking keeps k in 0..15 even for negative codes; a
  // pass past the table's count stops the program.
  const std::int32_t k = drawCode & 15;
  if (table == nullptr || k >= table->count) JY_FATAL("a pass is begun that the material cannot draw");
  ContextTable::Pass& pass = table->passes[k];
  const SimpleShader& shader = *pass.shader;
  Graphics* graphics = Graphics::active();
  // The layer's full state goes through the active Graphics only when it draws on this very
  // context; otherwise only blending is set.
  if (graphics != nullptr && &graphics->context() == &context) {
    shader.setOn(*graphics);
  } else {
    context.setBlending(true);
  }
  // Layers cover what is under them by their alpha.
  context.setBlendFunction(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  context.useProgram(pass.program);
  for (int c = 0; c < 4; ++c) {
    if (pass.colours[c] < 0) continue;
    const ColorRgba4u8& colour = shader.colours[c];
    // Bytes become 0..1 floats: 128 gives about 0.502.
    glUniform4f(pass.colours[c], colour.red / 255.0f, colour.green / 255.0f, colour.blue / 255.0f,
                colour.alpha / 255.0f);
  }
  if (pass.specularPower >= 0) glUniform1f(pass.specularPower, shader.value);
  if (pass.sampler >= 0) {
    const Texture* texture = pass.texture();
    // A texture that never arrived samples as black.
    context.bindTexture(0, texture != nullptr ? texture->target : GL_TEXTURE_2D,
                        texture != nullptr ? context.bitmapManager().glName(texture->index) : 0);
    // The sampler always reads texture unit 0.
    glUniform1i(pass.sampler, 0);
  }
  // What a mesh without the stream gives the program.
  const std::int16_t normal = pass.attributes[PassParameters_::attributeNormal];
  const std::int16_t colour = pass.attributes[PassParameters_::attributeColor];
  // GL uses these constant values only while the attribute's array is disabled, so a mesh with
  // normals or colours overrides them.
  if (normal >= 0) glVertexAttrib3f(static_cast<GLuint>(normal), 0.0f, 0.0f, 1.0f);
  if (colour >= 0) glVertexAttrib4f(static_cast<GLuint>(colour), 1.0f, 1.0f, 1.0f, 1.0f);
  return &pass;
}

void ShaderMaterial::setPass(Graphics& graphics, PassParameters_* parameters, const float* matrices,
                             std::uint32_t flags) const {
  const auto& pass = *static_cast<const ContextTable::Pass*>(parameters);
  // Example: back culling on a mirroring node becomes front and front becomes back; none stays
  // none.
  FaceCulling culling = pass.shader->faceCulling;
  // A mirroring node turns its faces around.
  if (culling != FaceCulling::none && (flags & 0x40000u) != 0)
    culling = culling == FaceCulling::back ? FaceCulling::front : FaceCulling::back;
  graphics.context().setFaceCulling_(culling);
  if (pass.uniforms[PassParameters_::uniformWorld] >= 0)
    glUniformMatrix4fv(pass.uniforms[PassParameters_::uniformWorld], 1, GL_FALSE, matrices);
  if (pass.uniforms[PassParameters_::uniformWorldViewProjection] >= 0)
    glUniformMatrix4fv(pass.uniforms[PassParameters_::uniformWorldViewProjection], 1, GL_FALSE,
                       matrices + 32);
  if (pass.uniforms[PassParameters_::uniformWorldCameraPosition] >= 0)
    glUniform3fv(pass.uniforms[PassParameters_::uniformWorldCameraPosition], 1,
                 graphics.cameraMatrix().m + 12);
}

namespace {

// Taking these addresses calls each staticTypeInfo while this unit is statically initialised, so
// every layer and material type info exists before a record is read.
[[maybe_unused]] const TypeInfo* const registered[] = {
    &Shader::staticTypeInfo(), &SimpleShader::staticTypeInfo(), &SolidShader::staticTypeInfo(),
    &TextureShader::staticTypeInfo(), &ShaderMaterial::staticTypeInfo()};

}  // namespace

}  // namespace Fp

}  // namespace Jy
