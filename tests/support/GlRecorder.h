#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "jy/render/GlApi.h"

namespace JyTest {

// A recording layer over the engine's GL table: while it lives, every GL
// call the engine makes is written down as text ("glViewport(0, 430, 100,
// 50)": integers in decimal, floats as %g, pointers as "p") and then passed
// on to the table it replaced, so Mesa still does the work. One at a time.
class GlRecorder {
 public:
  GlRecorder();
  ~GlRecorder();
  GlRecorder(const GlRecorder&) = delete;
  GlRecorder& operator=(const GlRecorder&) = delete;

  // The calls since construction or the last clear().
  const std::vector<std::string>& calls() const { return calls_; }
  void clear() { calls_.clear(); }
  // How many recorded calls have that name ("glUseProgram").
  int count(const std::string& name) const;
  // The recorded calls of that name, in order.
  std::vector<std::string> named(const std::string& name) const;

  // What glGetString(GL_EXTENSIONS) answers instead of the driver while set:
  // a list, or null itself.
  void answerExtensions(const char* list) {
    overrideExtensions_ = true;
    extensions_ = list;
  }
  // What glGetIntegerv answers for one parameter instead of the driver
  // (GL_MAX_TEXTURE_SIZE, say).
  void answerInteger(GLenum name, GLint value) {
    integerName_ = name;
    integerValue_ = value;
  }
  // What glMapBufferOES answers instead of the driver while set.
  void answerMapBuffer(void* mapped) {
    overrideMap_ = true;
    mapped_ = mapped;
  }

  // The index offsets (pointer values) of the glDrawElements calls, in
  // order: the text form shows only "p" or "null".
  const std::vector<std::uintptr_t>& drawElementOffsets() const { return drawElementOffsets_; }

  // The bytes of the last glBufferData / glBufferSubData that had data.
  const std::vector<std::uint8_t>& lastBufferData() const { return lastBufferData_; }

  // A call written as the recorder writes it, for expectations.
  template <class... A>
  static std::string call(const char* name, A... arguments) {
    std::string text = std::string(name) + "(";
    bool first = true;
    ((text += (first ? "" : ", ") + format(arguments), first = false), ...);
    return text + ")";
  }

  static std::string format(bool v) { return std::to_string(v ? 1 : 0); }
  static std::string format(float v);
  static std::string format(double v) { return format(static_cast<float>(v)); }
  static std::string format(const void* v) { return v != nullptr ? "p" : "null"; }
  template <class T>
  static std::string format(T v) requires std::is_integral_v<T> || std::is_enum_v<T> {
    return std::to_string(static_cast<long long>(v));
  }

  // Internal: the recording entry points reach the live recorder here.
  static GlRecorder* active;
  void note(std::string text) { calls_.push_back(std::move(text)); }
  Jy::GlApi forward;
  bool overrideExtensions_ = false;
  const char* extensions_ = nullptr;
  GLenum integerName_ = 0;
  GLint integerValue_ = 0;
  bool overrideMap_ = false;
  void* mapped_ = nullptr;
  std::vector<std::uint8_t> lastBufferData_;
  std::vector<std::uintptr_t> drawElementOffsets_;

 private:
  std::vector<std::string> calls_;
};

}  // namespace JyTest
