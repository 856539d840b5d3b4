#pragma once

#include <cstdint>
#include <type_traits>

#include "jy/core/FormatParameter.h"
#include "jy/core/String.h"

// One flat JSON object of name/value pairs in a fixed text buffer, built
// without allocating: the body of the game-server client's error report.
// Every value is written as a JSON string through the "%n" formatter, so
// numbers appear in quotes as well. Names and values are escaped as JSON
// requires. A pair that does not fit is cut at the end of the buffer, but
// always inside its quotes and never through an escape, and room for the
// closing "\n}" and a 0 byte is always kept, so the text stays well formed.
//
//   PlatformLib::JSONBuilder json;
//   json.AddValue("ReportVersion", 2);
//   Jy::PureString text = json.GetData();   // {\n\t"ReportVersion":"2"\n}

namespace PlatformLib {

class JSONBuilder {
 public:
  static constexpr std::int32_t kCapacity = 4096;

  JSONBuilder();

  void AddValue(const Jy::PureString& name, const Jy::FormatParameter& value);
  // Any printable value, a temporary included (it lives until the call ends).
  template <class T>
  requires(!std::is_same_v<T, Jy::FormatParameter>) void AddValue(const Jy::PureString& name,
                                                                  const T& value) {
    AddValue(name, Jy::FormatParameter(value));
  }
  // Closes the object (when it is not closed) and answers its text; a 0 byte
  // follows the text but is not counted.
  Jy::PureString GetData();

  std::int32_t GetLength() const { return mLength; }
  std::int32_t GetCount() const { return mCount; }
  bool IsClosed() const { return mClosed; }

 private:
  friend class JSONEscapeStream;

  std::int32_t mLength;
  char mText[kCapacity];
  std::int32_t mCount;
  bool mClosed;
};

}  // namespace PlatformLib
