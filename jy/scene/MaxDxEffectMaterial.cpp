/*
 * Reads an exported effect material record (source text, technique entries, a record word and
 * typed parameters) and then scans the source text for pass directive lines. load_ refuses the
 * whole record on the first short field, a type 12 parameter, a texture it cannot find or a
 * malformed directive. Until resolution, word 0 of a texture or node parameter holds the raw
 * stored index. resolveReferences then binds node parameters to the model's spaces, and
 * resolveBitmapReferences turns texture indices into shared textures. Copying, comparing and
 * animating act on the parameter table, and the drawing calls draw nothing.
 */
#include "jy/scene/MaxDxEffectMaterial.h"

#include <cstring>
#include <string_view>

#include "jy/base/Fatal.h"
#include "jy/core/Log.h"
#include "jy/io/FileSystem.h"
#include "jy/io/FileSystem_General.h"
#include "jy/io/InputStream.h"
#include "jy/render/BitmapRepository.h"
#include "jy/scene/ForceLink.h"
#include "jy/scene/ModelMeta.h"
#include "jy/scene/RecordReader.h"
#include "jy/scene/Space.h"

namespace Jy::ForceLink {
// A link marker in Jy::ForceLink; defining it in this file ties the file, with its type
// registration at the end, to whatever names the marker.
const std::uint8_t maxDxEffectMaterials = 1;
}  // namespace Jy::ForceLink

namespace Jy {

namespace {

// Reports a refused record under the material's label with the given reason; load_ and
// resolveReferences return its result unchanged.
bool fail(const char* why) { return refuseRecord("Exported effect material", why); }

bool isNodeType(std::uint8_t type) {
  // Node types are the contiguous range 9 to 12, and resolveReferences binds only these.
  return type >= MaxDxEffectMaterial::typeNodeDirection && type <= MaxDxEffectMaterial::typeLightTimesColour;
}

// Reinterprets the stored bit pattern as a float; memcpy avoids reading the word through a cast
// pointer.
float floatOf(std::uint32_t word) {
  float f = 0.0f;
  std::memcpy(&f, &word, 4);
  return f;
}

bool sameFloats(const std::uint32_t* a, const std::uint32_t* b, int n) {
  for (int i = 0; i < n; ++i) {
    // Compares numbers, not bits: 0.0 and -0.0 are equal, and a NaN word makes the parameter
    // unequal even to a copy of itself.
    if (!(floatOf(a[i]) == floatOf(b[i]))) return false;
  }
  return true;
}

// Words a parameter of the type stores in the record (types without a value
// store none).
int storedWords(std::uint8_t type) {
  // Matrices, bool, texture and the unnamed types 3, 4 and 6 give 0: load_ reads bool and texture
  // itself and reads no words for the rest, which stay zero.
  switch (type) {
    case MaxDxEffectMaterial::typeInteger:
    case MaxDxEffectMaterial::typeFloat:
    case MaxDxEffectMaterial::typeNodeDirection:
    case MaxDxEffectMaterial::typeLightColour:
    case MaxDxEffectMaterial::typeNodePosition:
      return 1;
    case MaxDxEffectMaterial::typeFloat4:
      return 4;
    case MaxDxEffectMaterial::typeFloat2:
      return 2;
    case MaxDxEffectMaterial::typeFloat3:
      return 3;
    default:
      return 0;
  }
}

// The trailing space belongs to the match, so a keyword must follow the colon after exactly one
// space.
constexpr std::string_view kDirective = "//JYPASS: ";

}  // namespace

// ---- record --------------------------------------------------------------

Material* MaxDxEffectMaterial_creator::create(InputStream& stream, ModelMeta& meta) const {
  // Reads through the shared material record reader, using the same label as this file's failure
  // reports.
  return readMaterialRecord<MaxDxEffectMaterial>(stream, meta, "Exported effect material");
}

MaxDxEffectMaterial::~MaxDxEffectMaterial() = default;

bool MaxDxEffectMaterial::load_(InputStream& stream, ModelMeta& meta) {
  RecordReader in(stream);
  std::uint32_t n = 0;
  // count(n, 1) bounds n by what remains of the record at one byte per item; the later counts use
  // each item's minimum size (21 and 2) in the same way.
  if (!in.u32(n) || !in.count(n, 1)) return fail("the source text is beyond the record");
  sourceText.allocate(static_cast<std::int32_t>(n));
  // A zero length skips the read and leaves the text empty.
  if (n > 0) stream.fread_(sourceText.writableData(), static_cast<std::int32_t>(n));

  // A technique is at least a name length, a word and 16 bytes.
  if (!in.u32(n) || !in.count(n, 21)) return fail("the technique count is beyond the record");
  techniqueNodes.allocate(static_cast<std::int32_t>(n));
  for (TechniqueNode& technique : techniqueNodes) {
    // has(16) is checked before the raw fread_, because fread_ itself does not go through the
    // record reader.
    if (!in.shortName(technique.name, false) || !in.u32(technique.word) || !in.has(16))
      return fail("a technique is beyond the record");
    stream.fread_(technique.bytes, 16);
  }
  // This word sits between the techniques and the parameters; it is only copied and compared
  // afterwards.
  if (!in.u32(recordWord)) return fail("the record is short");

  // A parameter is at least a name length and a type byte.
  if (!in.u32(n) || !in.count(n, 2)) return fail("the parameter count is beyond the record");
  parameters.allocate(static_cast<std::int32_t>(n));
  for (Parameter& parameter : parameters) {
    if (!in.shortName(parameter.name, false) || !in.u8(parameter.type))
      return fail("a parameter is beyond the record");
    switch (parameter.type) {
      case typeBool: {
        std::uint8_t flag = 0;
        if (!in.u8(flag)) return fail("a parameter is beyond the record");
        // Normalised to 0 or 1, so two true flags written as different nonzero bytes compare
        // equal.
        parameter.value[0] = flag != 0 ? 1u : 0u;
        break;
      }
      case typeTexture: {
        IString file;
        if (!in.shortName(file, false)) return fail("a texture name is beyond the record");
        std::int32_t index = -1;
        // An empty name keeps index -1, stored as 0xFFFFFFFF, which addTo skips and
        // resolveBitmapReferences turns into a null texture.
        if (file.view().length > 0) {
          const String path = meta.fullPath(file.view());
          // The file beside the model comes first; otherwise the bare name is searched under the
          // search paths, and only when both fail is the record refused.
          if (fileSystem->exists(path)) {
            index = bitmapRepository.addTexture(path, false);
          } else {
            index = bitmapRepository.findTexture_searchPath(file.view(), false);
            if (index < 0) {
              JY_LOG(log_jy, logError, "Texture %n is missing", file.view());
              return fail("a texture is neither at its path nor under a search path");
            }
          }
        }
        parameter.value[0] = static_cast<std::uint32_t>(index);
        break;
      }
      case typeLightTimesColour:
        return fail("a parameter of type 12");
      default:
        // Reads storedWords words into value. For example, a Float3 fills words 0 to 2, and a
        // Matrix4x4 reads none and keeps its zeros.
        for (int w = 0; w < storedWords(parameter.type); ++w) {
          if (!in.u32(parameter.value[w])) return fail("a parameter is beyond the record");
        }
        break;
    }
  }

  const char* why = nullptr;
  // Directives refer to parameters by name, so they can only be scanned after the parameter table
  // is complete.
  if (!scanPassDirectives(sourceText, parameters, passDirectives, why)) return fail(why);
  return true;
}

// Each marker found from the current position starts a new directive. Keywords separated by spaces
// then fill it until a newline ends the line. For example, `color "Tint" blendFunction_add`
// followed by a newline sets colorParameter to Tint's index and blendMode to 2.
bool MaxDxEffectMaterial::scanPassDirectives(PureString text, const Array<Parameter>& parameters,
                                             DynamicArray<MaxDxPassDirective>& out, const char*& why) {
  // A null text becomes an empty view, so no marker is found and the scan succeeds.
  const std::string_view source(text.data != nullptr ? text.data : "", static_cast<std::size_t>(text.length));
  // Names must match byte for byte, and with duplicate names the first one wins.
  const auto parameterNamed = [&](std::string_view wanted) -> std::int32_t {
    for (std::int32_t k = 0; k < parameters.count; ++k) {
      const PureString name = parameters[k].name.view();
      if (std::string_view(name.data != nullptr ? name.data : "", static_cast<std::size_t>(name.length)) ==
          wanted)
        return k;
    }
    return -1;
  };
  std::size_t at = 0;
  // A quoted name after a keyword: false when a quote is missing.
  const auto quoted = [&](std::string_view& name) {
    // The opening quote must sit exactly at the current position, right after the keyword's space.
    // The name runs to the next quote and may be empty or contain spaces or newlines.
    if (at >= source.size() || source[at] != '"') return false;
    const std::size_t close = source.find('"', at + 1);
    if (close == std::string_view::npos) return false;
    name = source.substr(at + 1, close - at - 1);
    at = close + 1;
    return true;
  };
  const auto keyword = [&](std::string_view word) {
    // A prefix match at the current position; the size check before each keyword keeps the
    // position inside the text.
    if (source.compare(at, word.size(), word) != 0) return false;
    at += word.size();
    return true;
  };
  for (;;) {
    const std::size_t found = source.find(kDirective, at);
    // Success comes only when no further marker is found, never in the middle of a directive line.
    if (found == std::string_view::npos) return true;
    at = found + kDirective.size();
    // The directive is appended before its line is checked, so a failed scan leaves a partial
    // entry in out.
    MaxDxPassDirective& directive = out.add(MaxDxPassDirective{});
    for (;;) {
      // With fewer than 6 characters left, not even the shortest keyword, "color " at 6
      // characters, fits.
      if (source.size() - at < 6) {
        why = "the text ends on a pass directive";
        return false;
      }
      std::string_view name;
      if (keyword("color ")) {
        if (!quoted(name)) {
          why = "a colour directive lacks a quote";
          return false;
        }
        // Unlike colorAlpha and texture, an unknown colour name refuses the record.
        directive.colorParameter = parameterNamed(name);
        if (directive.colorParameter < 0) {
          why = "a colour directive names no parameter";
          return false;
        }
      } else if (keyword("colorAlpha ")) {
        if (!quoted(name)) {
          why = "a colour-alpha directive lacks a quote";
          return false;
        }
        const std::int32_t k = parameterNamed(name);
        // An unknown name, or a parameter that is not a float, quietly gives -1 instead of
        // failing.
        directive.colorAlphaParameter = k >= 0 && parameters[k].type == typeFloat ? k : -1;
      } else if (keyword("texture ")) {
        if (!quoted(name)) {
          why = "a texture directive lacks a quote";
          return false;
        }
        // An unknown name stores -1 without failing, and the parameter's type is not checked.
        directive.textureParameter = parameterNamed(name);
      } else if (keyword("blendFunction_blend")) {
        directive.blendMode = 1;
      } else if (keyword("blendFunction_add")) {
        directive.blendMode = 2;
      } else if (keyword("depthTest_disabled")) {
        directive.depthTest = 0;
      } else {
        why = "a pass directive keyword is unknown";
        return false;
      }
      while (at < source.size() && (source[at] == ' ' || source[at] == '\r')) ++at;
      // Every directive line needs a closing newline, so a well-formed last line without one still
      // fails.
      if (at >= source.size()) {
        why = "the text ends on a pass directive";
        return false;
      }
      // A newline ends the directive; anything else on the line is read as its next keyword. The
      // carriage return of a CRLF ending was skipped above.
      if (source[at] == '\n') {
        ++at;
        break;
      }
    }
  }
}

Material* MaxDxEffectMaterial::clone() const {
  auto* copy = new MaxDxEffectMaterial;
  copyTo_(*copy);
  return copy;
}

void MaxDxEffectMaterial::copyTo_(MaxDxEffectMaterial& other) const {
  // The base material part is copied first; the effect fields follow, one by one.
  Material::copyTo_(other);
  other.sourceText = sourceText;
  other.techniqueNodes = techniqueNodes;
  other.recordWord = recordWord;
  // Copied texture references count themselves.
  other.parameters = parameters;
  other.passDirectives = passDirectives;
}

std::int32_t MaxDxEffectMaterial::findParameterIndexByName(PureString wanted) const {
  for (std::int32_t k = 0; k < parameters.count; ++k) {
    if (parameters[k].name.view() == wanted) return k;
  }
  return -1;
}

bool MaxDxEffectMaterial::Parameter::operator==(const Parameter& other) const {
  // Name and type must both match before the value is compared according to the type.
  if (!(name.view() == other.name.view()) || type != other.type) return false;
  switch (type) {
    case typeInteger:
    case typeBool:
      return value[0] == other.value[0];
    case typeFloat:
      return sameFloats(value, other.value, 1);
    case typeFloat4:
      return sameFloats(value, other.value, 4);
    case typeMatrix4x4:
      return sameFloats(value, other.value, 16);
    case typeFloat2:
      return sameFloats(value, other.value, 2);
    case typeFloat3:
      return sameFloats(value, other.value, 3);
    case typeTexture:
      if (textureResolved != other.textureResolved) return false;
      // Before resolution the stored indices are compared, and after it the texture objects by
      // address. A resolved and an unresolved parameter never compare equal, even for the same
      // texture.
      return textureResolved ? texture.get() == other.texture.get() : value[0] == other.value[0];
    case typeNodeDirection:
    case typeLightColour:
    case typeNodePosition:
      // Both the bound node and the stored index must match; before resolution both nodes are
      // null.
      return node == other.node && value[0] == other.value[0];
    case typeLightTimesColour:
      return node == other.node && value[0] == other.value[0] && value[1] == other.value[1];
    default:
      // Kinds that store no value in the record (matrices other than 4 x 4,
      // types above 14) hold the words they were given: compare those.
      return std::memcmp(value, other.value, sizeof value) == 0;
  }
}

// ---- animation -----------------------------------------------------------

void MaxDxEffectMaterial::animatableSet(int slot, float v) {
  // Slots come from animation files: one outside the table writes nothing.
  if (slot < 0 || slot >= parameters.count) return;
  // The float's bits go into word 0, the layout a Float parameter is read in; the parameter's type
  // is not checked.
  std::memcpy(&parameters[slot].value[0], &v, 4);
}

void MaxDxEffectMaterial::animatableSet(int slot, const Point3_float& v) {
  if (slot < 0 || slot >= parameters.count) return;
  const float xyz[3] = {v.x, v.y, v.z};
  // Fills words 0 to 2, the layout of a Float3 or the first three words of a Float4.
  std::memcpy(parameters[slot].value, xyz, sizeof xyz);
}

// ---- model ---------------------------------------------------------------

void MaxDxEffectMaterial::addTo(MaterialTable& table) {
  // A table backed by a model registers the material fully (animatable, material, textures);
  // otherwise only the material is added.
  if (ModelMeta* meta = table.modelMeta()) {
    addTo(*meta);
  } else {
    table.add(*this);
  }
}

void MaxDxEffectMaterial::addTo(ModelMeta& meta) {
  Animatable::addTo(meta);
  meta.add(*this);
  for (const Parameter& parameter : parameters) {
    if (parameter.type != typeTexture) continue;
    if (!parameter.textureResolved) {
      // An unresolved parameter lists its stored index unless it is the no-texture value
      // 0xFFFFFFFF. A resolved one lists its texture's index only when it has a texture.
      if (parameter.value[0] != 0xFFFFFFFFu) meta.addTexture(static_cast<std::int32_t>(parameter.value[0]));
    } else if (parameter.texture) {
      meta.addTexture(parameter.texture->index);
    }
  }
}

bool MaxDxEffectMaterial::resolveReferences(ModelMeta& meta) {
  for (Parameter& parameter : parameters) {
    if (!isNodeType(parameter.type)) continue;
    // Cleared first, so resolving again never keeps an old node; 0xFFFFFFFF leaves the parameter
    // without a node.
    parameter.node = nullptr;
    const std::uint32_t at = parameter.value[0];
    if (at == 0xFFFFFFFFu) continue;
    // Any other index must fall inside the model's space list. For example, with 3 spaces, index 3
    // refuses the material.
    if (at >= static_cast<std::uint32_t>(meta.spaces.count))
      return fail("a parameter names a node the model does not have");
    parameter.node = meta.spaces.items[at];
  }
  return true;
}

void MaxDxEffectMaterial::resolveBitmapReferences() {
  for (Parameter& parameter : parameters) {
    if (parameter.type != typeTexture || parameter.textureResolved) continue;
    // Read back as signed, so 0xFFFFFFFF becomes -1 and, like an index past the repository, gives
    // a null texture. textureResolved then stops later calls from resolving the parameter again.
    const auto index = static_cast<std::int32_t>(parameter.value[0]);
    parameter.texture =
        index >= 0 && index < bitmapRepository.nTextures() ? bitmapRepository.texture(index) : nullptr;
    parameter.textureResolved = true;
  }
}

bool MaxDxEffectMaterial::equals_(const Material& base) const {
  // The type and the base fields are checked first, then the source text byte for byte, the record
  // word and the parameters in order. Techniques and pass directives are not compared.
  if (!base.isInstanceOf(staticTypeInfo()) || !equals__(base)) return false;
  const auto& other = static_cast<const MaxDxEffectMaterial&>(base);
  if (sourceText.length != other.sourceText.length ||
      (sourceText.length > 0 &&
       std::memcmp(sourceText.data, other.sourceText.data, static_cast<std::size_t>(sourceText.length)) != 0))
    return false;
  if (recordWord != other.recordWord || parameters.count != other.parameters.count) return false;
  for (std::int32_t k = 0; k < parameters.count; ++k) {
    if (!(parameters[k] == other.parameters[k])) return false;
  }
  return true;
}

// ---- drawing -------------------------------------------------------------

void MaxDxEffectMaterial::upload(GraphicsContext&, bool) {
  // This flag is static and shared by all instances, so only the first upload of any such material
  // logs the warning.
  static bool logged = false;
  if (logged) return;
  logged = true;
  JY_LOG(log_jy, logWarning, "Exported DirectX effect materials are not drawn on this back end");
}

PassParameters_* MaxDxEffectMaterial::beginPass(GraphicsContext&, std::int32_t) const {
  // nPasses reports 0 passes, so any call that reaches a pass stops the program.
  JY_FATAL("an exported DirectX effect material has no passes");
}

void MaxDxEffectMaterial::setPass(Graphics&, PassParameters_*, const float*, std::uint32_t) const {
  JY_FATAL("an exported DirectX effect material has no passes");
}

namespace {

[[maybe_unused]] const TypeInfo* const registered[] = {&MaxDxEffectMaterial::staticTypeInfo()};

}  // namespace

}  // namespace Jy
