#pragma once

// A script object whose numbered slots note which named signal reached
// them: a test connects signal after signal to the next free slot of the
// value type and reads the log as names (and values).

#include <cstdint>
#include <cstdio>
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "jy/core/Utf8Util.h"
#include "vornix/VXTargetClass.h"
#include "vornix/VXUcs2.h"

namespace systemtest {

class Recorder : public VXTargetClass<Recorder, VXTarget> {
 public:
  static constexpr std::int32_t kSlots = 64;
  static inline std::vector<std::string> names;
  static inline std::string log;

  static void DescribeType(VXTypeBuilder<Recorder>& type) {
    type.Name("Recorder");
    Describe(type, std::make_integer_sequence<std::int32_t, kSlots>());
  }

  // "src.connect(signal, rec, slot)" lines for the signals of one value
  // type ('v' void, 'i' integer, 'f' float, 'b' bool, 'u' text).
  static std::string Connect(const std::string& source, char kind, const std::vector<std::string>& signals) {
    std::string lines;
    for (const std::string& signal : signals) {
      lines +=
          source + ".connect(\"" + signal + "\", rec, \"" + kind + std::to_string(names.size()) + "\")\n";
      names.push_back(signal);
    }
    return lines;
  }

 private:
  template <std::int32_t... N>
  static void Describe(VXTypeBuilder<Recorder>& type, std::integer_sequence<std::int32_t, N...>) {
    (type.Slot<&Recorder::OnVoid<N>>(Name('v', N)), ...);
    (type.Slot<&Recorder::OnInt<N>>(Name('i', N)), ...);
    (type.Slot<&Recorder::OnFloat<N>>(Name('f', N)), ...);
    (type.Slot<&Recorder::OnBool<N>>(Name('b', N)), ...);
    (type.Slot<&Recorder::OnText<N>>(Name('u', N)), ...);
  }
  // Kept for the life of the process, as descriptors keep their names.
  static const char* Name(char kind, std::int32_t n) {
    static std::deque<std::string>* kept = new std::deque<std::string>();
    kept->push_back(std::string(1, kind) + std::to_string(n));
    return kept->back().c_str();
  }
  template <std::int32_t N>
  void OnVoid() {
    log += names[N] + " ";
  }
  template <std::int32_t N>
  void OnInt(const std::int64_t& v) {
    log += names[N] + "=" + std::to_string(v) + " ";
  }
  template <std::int32_t N>
  void OnFloat(const float& v) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(v));
    log += names[N] + "=" + text + " ";
  }
  template <std::int32_t N>
  void OnBool(const bool& v) {
    log += names[N] + "=" + (v ? "true" : "false") + " ";
  }
  template <std::int32_t N>
  void OnText(const VXUcs2& v) {
    std::string utf8(static_cast<std::size_t>(Jy::Utf8Util::encodedSize(v.data, v.length)), '\0');
    Jy::Utf8Util::encode(v.data, v.length, reinterpret_cast<std::uint8_t*>(utf8.data()),
                         static_cast<std::int32_t>(utf8.size()));
    log += names[N] + "=\"" + utf8 + "\" ";
  }
};

}  // namespace systemtest
