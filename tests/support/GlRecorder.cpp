/*
 * Builds the recording GL table. Each entry writes its call into the live recorder through the
 * static `active` pointer, then calls the saved `forward` table. The constructor copies the
 * engine's table into `forward`, replaces entries in a copy, and installs that copy. The
 * destructor restores `forward` and clears `active`. Some entries do more than record: the string
 * and integer queries can answer from fields the test set, buffer uploads keep their bytes,
 * glDrawElements keeps its index offset, and the map entries can hand back a test's pointer. Every
 * entry dereferences `active`, so they must only be reached while a recorder lives.
 */
#include "tests/support/GlRecorder.h"

#include <cstdio>
#include <tuple>

#include <gtest/gtest.h>

namespace JyTest {

GlRecorder* GlRecorder::active = nullptr;

// %g keeps the text short: 0.5f gives "0.5", 1.0f gives "1", and 1e-7f gives "1e-07".
std::string GlRecorder::format(float v) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", static_cast<double>(v));
  return text;
}

namespace {

template <class... A>
void record(const char* name, A... arguments) {
  // Uses the same formatting as GlRecorder::call, so recorded text matches the expectations tests
  // build with it.
  GlRecorder::active->note(GlRecorder::call(name, arguments...));
}

// Calls whose arguments say more than a pointer.
void recordDiscard(GLenum target, GLsizei count, const GLenum* attachments) {
  // Target 5, count 2 and attachments {7, 8} give "glDiscardFramebufferEXT(5, 2)[7, 8]"; null
  // attachments give "[]".
  std::string text = GlRecorder::call("glDiscardFramebufferEXT", target, count) + "[";
  for (GLsizei i = 0; i < count && attachments != nullptr; ++i) {
    text += (i > 0 ? ", " : "") + std::to_string(attachments[i]);
  }
  GlRecorder::active->note(text + "]");
}

void keepData(const void* data, GLsizeiptr size) {
  // Uploads without data leave the kept bytes as they were, so they stay those of the last upload
  // that had data.
  if (data == nullptr || size <= 0) return;
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  GlRecorder::active->lastBufferData_.assign(bytes, bytes + size);
}

// For each core function, defines recorded<name>, which records "gl<name>" with its arguments and
// then forwards them. Viewport(0, 430, 100, 50) is recorded as "glViewport(0, 430, 100, 50)".
#define JY_RECORDING_ENTRY(ret, name, params, args)                                \
  ret GL_APIENTRY recorded##name params {                                          \
    std::apply([](auto... a) { record("gl" #name, a...); }, std::make_tuple args); \
    return GlRecorder::active->forward.name args;                                  \
  }
JY_GL_CORE_FUNCTIONS(JY_RECORDING_ENTRY)
#undef JY_RECORDING_ENTRY

void GL_APIENTRY offsetKeepingDrawElements(GLenum mode, GLsizei count, GLenum type, const void* indices) {
  // The offset is kept first. The call then goes through recordedDrawElements, so it is recorded
  // and forwarded exactly once.
  GlRecorder::active->drawElementOffsets_.push_back(reinterpret_cast<std::uintptr_t>(indices));
  recordedDrawElements(mode, count, type, indices);
}

const GLubyte* GL_APIENTRY answeringGetString(GLenum name) {
  record("glGetString", name);
  GlRecorder& recorder = *GlRecorder::active;
  // Only GL_EXTENSIONS is answered, and only after answerExtensions; a null list is returned as
  // null. Every other name goes to the driver.
  if (name == GL_EXTENSIONS && recorder.overrideExtensions_) {
    return reinterpret_cast<const GLubyte*>(recorder.extensions_);
  }
  return recorder.forward.GetString(name);
}

void GL_APIENTRY answeringGetIntegerv(GLenum name, GLint* data) {
  record("glGetIntegerv", name, static_cast<const void*>(data));
  GlRecorder& recorder = *GlRecorder::active;
  // integerName_ starts at 0, so name 0 is never answered by the recorder, and until answerInteger
  // is called every query goes to the driver.
  if (name != 0 && name == recorder.integerName_) {
    *data = recorder.integerValue_;
    return;
  }
  recorder.forward.GetIntegerv(name, data);
}

void GL_APIENTRY keepingBufferData(GLenum target, GLsizeiptr size, const void* data, GLenum usage) {
  record("glBufferData", target, size, data, usage);
  // The bytes are kept before forwarding, so they come from the caller's data as it was at the
  // call.
  keepData(data, size);
  GlRecorder::active->forward.BufferData(target, size, data, usage);
}

void GL_APIENTRY keepingBufferSubData(GLenum target, GLintptr offset, GLsizeiptr size, const void* data) {
  record("glBufferSubData", target, offset, size, data);
  keepData(data, size);
  GlRecorder::active->forward.BufferSubData(target, offset, size, data);
}

void* GL_APIENTRY recordedMapBufferOES(GLenum target, GLenum access) {
  record("glMapBufferOES", target, access);
  GlRecorder& recorder = *GlRecorder::active;
  // Once a pointer is set, the driver is never asked; unmap then answers GL_TRUE without the
  // driver too, so the driver never sees that mapping.
  if (recorder.overrideMap_) return recorder.mapped_;
  return recorder.forward.MapBufferOES != nullptr ? recorder.forward.MapBufferOES(target, access) : nullptr;
}

GLboolean GL_APIENTRY recordedUnmapBufferOES(GLenum target) {
  record("glUnmapBufferOES", target);
  GlRecorder& recorder = *GlRecorder::active;
  if (recorder.overrideMap_) return GL_TRUE;
  return recorder.forward.UnmapBufferOES != nullptr ? recorder.forward.UnmapBufferOES(target)
                                                    : GLboolean{GL_FALSE};
}

void GL_APIENTRY recordedDiscardFramebufferEXT(GLenum target, GLsizei count, const GLenum* attachments) {
  recordDiscard(target, count, attachments);
  GlRecorder& recorder = *GlRecorder::active;
  if (recorder.forward.DiscardFramebufferEXT != nullptr) {
    recorder.forward.DiscardFramebufferEXT(target, count, attachments);
  }
}

}  // namespace

GlRecorder::GlRecorder() {
  // A second recorder adds a test failure but still carries on and takes over `active`.
  if (active != nullptr) ADD_FAILURE() << "one GL recorder at a time";
  active = this;
  // Copied before the recording table is built, so forwarding reaches the table that was installed
  // before.
  forward = Jy::glApi;
  Jy::GlApi recording = forward;
#define JY_RECORDING_INSTALL(ret, name, params, args) recording.name = &recorded##name;
  JY_GL_CORE_FUNCTIONS(JY_RECORDING_INSTALL)
#undef JY_RECORDING_INSTALL
  recording.GetString = &answeringGetString;
  recording.GetIntegerv = &answeringGetIntegerv;
  recording.BufferData = &keepingBufferData;
  recording.BufferSubData = &keepingBufferSubData;
  recording.DrawElements = &offsetKeepingDrawElements;
  // The extension entries stay absent where the driver has none.
  recording.MapBufferOES = forward.MapBufferOES != nullptr ? &recordedMapBufferOES : nullptr;
  recording.UnmapBufferOES = forward.UnmapBufferOES != nullptr ? &recordedUnmapBufferOES : nullptr;
  recording.DiscardFramebufferEXT =
      forward.DiscardFramebufferEXT != nullptr ? &recordedDiscardFramebufferEXT : nullptr;
  // Installed only once the table is complete.
  Jy::glApi = recording;
}

GlRecorder::~GlRecorder() {
  Jy::glApi = forward;
  active = nullptr;
}

int GlRecorder::count(const std::string& name) const {
  int n = 0;
  for (const std::string& call : calls_) {
    // Matching on the name plus "(" keeps "glUniform1" from counting "glUniform1i(3)";
    // "glUniform1(3)" still counts.
    if (call.compare(0, name.size() + 1, name + "(") == 0) ++n;
  }
  return n;
}

std::vector<std::string> GlRecorder::named(const std::string& name) const {
  std::vector<std::string> found;
  // Same prefix rule as count().
  for (const std::string& call : calls_) {
    if (call.compare(0, name.size() + 1, name + "(") == 0) found.push_back(call);
  }
  return found;
}

}  // namespace JyTest
