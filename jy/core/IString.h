#pragma once

#include "jy/containers/ObjectLifetimeManager.h"

#include <cstdint>

#include "jy/core/Mutex.h"
#include "jy/core/String.h"

namespace Jy {

// Hash of n bytes that picks an interned text's bucket: h = h * 31 + byte,
// starting at 5381, bytes unsigned; n <= 0 gives 5381.
unsigned int djbHash(const void* data, int n);

// The process-wide store of interned texts. Equal texts share one entry; each
// entry counts the references held on it and is freed with the last one. Every
// change is made under one recursive mutex, so handles may be made and
// released on any thread.
class IStringRepository {
 public:
  // One block per distinct text: this header, then the characters.
  struct Entry {
    Entry* next;
    std::int32_t count;
    std::int32_t length;
    std::uint32_t hash;

    const char* chars() const { return reinterpret_cast<const char*>(this) + sizeof(Entry); }
    static Entry* of(const char* chars) {
      return reinterpret_cast<Entry*>(const_cast<char*>(chars) - sizeof(Entry));
    }
  };

  static constexpr std::int32_t kBucketCount = 8192;

  Entry** buckets = nullptr;
  std::int32_t bucketCount = 0;
  std::int32_t entryCount = 0;
  Mutex mutex;

  constexpr IStringRepository() = default;
  // Frees the bucket array when no entry is left; either way, references
  // released after this are ignored (the process is ending).
  ~IStringRepository();
  IStringRepository(const IStringRepository&) = delete;
  IStringRepository& operator=(const IStringRepository&) = delete;

  // Interns the text, adding one reference; answers the entry's characters.
  const char* add(const char* text, std::int32_t length);
  // Adds one reference to an entry.
  void retain(const char* chars);
  // Releases one reference; the last one frees the entry.
  void drop(const char* chars);
  // Unlinks and frees the entry; the caller holds the lock.
  void remove(const char* chars);
  // Frees every entry and the bucket array. Handles still alive keep pointers
  // to freed text: from here on releasing a reference touches nothing.
  void shutdown();

  // References held on an entry (diagnostics and tests).
  std::int32_t referenceCount(const char* chars);
  // Entries in the chain that holds this entry, from the head (tests).
  std::int32_t chainPosition(const char* chars);

 private:
  // Set once the repository was shut down or destroyed.
  bool retired_ = false;
};

extern IStringRepository& istringRepository;

// A handle of one pointer to interned text (the entry's characters), or null.
// Copies share the entry; equal texts have equal handles.
class IString {
 public:
  const char* chars = nullptr;

  IString() = default;
  explicit IString(const PureString& text) { set(text.data, text.length); }
  IString(const IString& other);
  IString(IString&& other) noexcept : chars(other.chars) { other.chars = nullptr; }
  ~IString();

  // Refers to the interned copy of the text; a null pointer makes the handle null.
  IString& set(const char* text, std::int32_t length);
  IString& operator=(const PureString& text) { return set(text.data, text.length); }
  IString& operator=(const IString& other);
  IString& operator=(IString&& other) noexcept;

  bool isNull() const { return chars == nullptr; }
  std::int32_t length() const { return chars != nullptr ? IStringRepository::Entry::of(chars)->length : 0; }
  std::uint32_t hash() const { return chars != nullptr ? IStringRepository::Entry::of(chars)->hash : 0; }
  PureString view() const { return PureString(chars, length()); }

  // Text equality: the null handle equals exactly the views with a null pointer.
  bool operator==(const PureString& text) const;
  bool operator!=(const PureString& text) const { return !(*this == text); }
  bool operator==(const char* cstring) const { return *this == PureString(cstring); }
  bool operator!=(const char* cstring) const { return !(*this == PureString(cstring)); }
  // Two handles of equal text share one entry.
  bool operator==(const IString& other) const { return chars == other.chars; }
  bool operator!=(const IString& other) const { return chars != other.chars; }

 private:
  void release();
};

// Prints the interned text; the null handle prints nothing.
template <>
struct PrintObject<IString> {
  static void print(OutputStream& out, const void* value) {
    const PureString v = static_cast<const IString*>(value)->view();
    detail::printText(out, v.data, v.length);
  }
  static void printUcs2(OutputStream& out, const void* value) {
    const PureString v = static_cast<const IString*>(value)->view();
    detail::printTextUcs2(out, v.data, v.length);
  }
  static void printUcs2(BufferedOutputStream& out, const void* value) {
    const PureString v = static_cast<const IString*>(value)->view();
    detail::printTextUcs2(out, v.data, v.length);
  }
};

// Holds only a pointer to its repository entry: moving its bytes keeps the
// entry's count right.
template <>
struct IsRelocatable<IString> : std::true_type {};

}  // namespace Jy
