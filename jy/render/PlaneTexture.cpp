/*
 * Keeps a two-dimensional texture's pixels in main memory and its GL textures per context,
 * recorded as (context, serial, name) uploads so that a context replaced at the same address is
 * not taken for the old one. upload, or for r4g4b4a4 describe then createOn then setMipmap,
 * creates the GL textures; each records its name and, for a registered texture, writes it into the
 * context's texture table, which removeFrom and the destructor clear only while it still holds
 * that name. Pixels can be dropped after upload without touching the GL copies.
 */
#include "jy/render/PlaneTexture.h"

#include "jy/render/GlApi.h"

#include <cstring>

#include "jy/base/Fatal.h"
#include "jy/render/GraphicsContext.h"

namespace Jy {

namespace {

// r4g4b4a4 maps to GL_RGBA too; its 16-bit packing is given by the type argument in createOn and
// setMipmap.
GLenum glFormat(PlaneTexture::Format format) {
  switch (format) {
    case PlaneTexture::Format::rgba8:
    case PlaneTexture::Format::r4g4b4a4:
      return GL_RGBA;
    case PlaneTexture::Format::rgb8:
      return GL_RGB;
    case PlaneTexture::Format::luminance8:
      return GL_LUMINANCE;
    case PlaneTexture::Format::luminanceAlpha8:
      return GL_LUMINANCE_ALPHA;
  }
  return GL_RGBA;
}

// Zero and negative values are not powers of two; 64 passes since 64 & 63 == 0.
bool isPowerOfTwo(std::int32_t v) { return v > 0 && (v & (v - 1)) == 0; }

// The context's table entry of a registered texture forgets the GL name, if
// it still holds that one.
void clearTableEntry(GraphicsResourceManager& manager, std::int32_t index, std::uint32_t name) {
  // An index outside the table, or a slot that now holds another name, is left alone.
  if (index >= 0 && index < manager.textures.count && manager.textures[index] == name) {
    manager.textures[index] = 0;
  }
}

}  // namespace

std::int32_t PlaneTexture::bytesPerPixel(Format format) {
  switch (format) {
    case Format::rgba8:
      return 4;
    case Format::rgb8:
      return 3;
    case Format::luminance8:
      return 1;
    case Format::luminanceAlpha8:
    case Format::r4g4b4a4:
      return 2;
  }
  return 0;
}

PlaneTexture::~PlaneTexture() {
  for (const Upload& upload : uploads_) {
    // Uploads to contexts that are gone or replaced are skipped; live ones hand their name to the
    // manager's orphan list rather than deleting it here.
    if (!GraphicsContext::isAlive(upload.context, upload.serial)) continue;
    GraphicsResourceManager& manager = upload.context->resourceManager();
    manager.orphanedTextures.add(upload.name);
    clearTableEntry(manager, repositoryIndex, upload.name);
  }
  delete[] pixels_;
}

bool PlaneTexture::setPixels(std::int32_t width, std::int32_t height, Format format,
                             const std::uint8_t* data) {
  const std::int32_t bpp = bytesPerPixel(format);
  // r4g4b4a4 is refused because upload stops the program on it.
  if (bpp == 0 || format == Format::r4g4b4a4 || width < 1 || height < 1 || width > kMaxEdge ||
      height > kMaxEdge || data == nullptr) {
    return false;
  }
  // At most 4096 * 4096 * 4 = 67,108,864 bytes, so the product cannot overflow.
  const auto bytes =
      static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * static_cast<std::size_t>(bpp);
  auto* copy = new std::uint8_t[bytes];
  std::memcpy(copy, data, bytes);
  adoptPixels(width, height, format, copy);
  return true;
}

void PlaneTexture::adoptPixels(std::int32_t width, std::int32_t height, Format format, std::uint8_t* data) {
  delete[] pixels_;
  pixels_ = data;
  width_ = width;
  height_ = height;
  format_ = format;
}

void PlaneTexture::upload(GraphicsContext& context, bool) {
  // A second upload to the same context does nothing, so each live context has at most one upload
  // entry.
  if (pixels_ == nullptr || glName(context) != 0) return;
  if (format_ == Format::r4g4b4a4) JY_FATAL("r4g4b4a4 textures are filled on the GPU, not uploaded");
  // Checked before glGenTextures, so a missing table entry stops the program before a GL name is
  // made.
  requireTableEntry(context);
  GLuint name = 0;
  glGenTextures(1, &name);
  // A failed name leaves nothing recorded; a later upload tries again.
  if (name == 0) return;
  context.bindTexture(0, name);
  // Rows are packed tightly: a 5-pixel rgb8 row is 15 bytes, which the default alignment of 4
  // would misread.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  const GLenum format = glFormat(format_);
  glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(format), width_, height_, 0, format, GL_UNSIGNED_BYTE,
               pixels_);
  // GL ES 2.0 samples sizes that are not powers of two only when clamped and
  // without mipmaps.
  const bool wrap = isPowerOfTwo(width_) && isPowerOfTwo(height_);
  // e.g. 256 x 100 is not a power of two on both axes, so both clamp.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap ? GL_REPEAT : GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap ? GL_REPEAT : GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  recordUpload(context, name);
}

void PlaneTexture::requireTableEntry(GraphicsContext& context) const {
  if (repositoryIndex >= 0 && repositoryIndex >= context.resourceManager().textures.count) {
    JY_FATAL("texture table of the context not grown to the texture");
  }
}

void PlaneTexture::recordUpload(GraphicsContext& context, std::uint32_t name) {
  uploads_.add(Upload{&context, context.serial(), name});
  // The serial stored here is what glName and removeFrom compare later.
  if (repositoryIndex >= 0) context.resourceManager().textures[repositoryIndex] = name;
}

bool PlaneTexture::describe(std::int32_t width, std::int32_t height, Format format) {
  if (format != Format::r4g4b4a4 || width < 1 || height < 1 || width > kMaxEdge || height > kMaxEdge) {
    return false;
  }
  // Null pixels: the old block is freed and sizeInMainMemory reports 0.
  adoptPixels(width, height, format, nullptr);
  return true;
}

void PlaneTexture::createOn(GraphicsContext& context) {
  if (format_ != Format::r4g4b4a4 || width_ < 1 || height_ < 1) {
    JY_FATAL("createOn: the texture is not described for the GPU");
  }
  if (glName(context) != 0) return;
  requireTableEntry(context);
  GLuint name = 0;
  glGenTextures(1, &name);
  if (name == 0) return;
  context.bindTexture(0, name);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width_, height_, 0, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  recordUpload(context, name);
}

void PlaneTexture::setMipmap(GraphicsContext& context, std::int32_t level, const std::uint8_t* data) {
  if (level != 0) JY_FATAL("setMipmap: the texture has one level");
  if (format_ != Format::r4g4b4a4) JY_FATAL("setMipmap: the texture is not described for the GPU");
  const std::uint32_t name = glName(context);
  if (name == 0) JY_FATAL("setMipmap: the texture was not created on the context");
  if (data == nullptr) JY_FATAL("setMipmap: no texels");
  context.bindTexture(0, name);
  // Rows of 16-bit texels follow each other without padding.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 2);
  glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4, data);
}

void PlaneTexture::removeFrom(GraphicsContext& context) {
  for (std::int32_t i = 0; i < uploads_.count; ++i) {
    // Only the upload for this context at its current serial matches; there is at most one, so the
    // loop stops at it.
    if (uploads_[i].context != &context || uploads_[i].serial != context.serial()) continue;
    GLuint name = uploads_[i].name;
    context.forgetTexture(name);
    glDeleteTextures(1, &name);
    clearTableEntry(context.resourceManager(), repositoryIndex, name);
    uploads_.removeAt(i);
    return;
  }
}

void PlaneTexture::freeFromMainMemory() {
  // GL textures stay; with no pixels, upload will no longer create one on another context.
  delete[] pixels_;
  pixels_ = nullptr;
}

std::int32_t PlaneTexture::sizeInMainMemory() const {
  if (pixels_ == nullptr) return 0;
  return width_ * height_ * bytesPerPixel(format_);
}

std::uint32_t PlaneTexture::glName(const GraphicsContext& context) const {
  for (const Upload& upload : uploads_) {
    if (upload.context == &context && upload.serial == context.serial()) return upload.name;
  }
  return 0;
}

}  // namespace Jy
