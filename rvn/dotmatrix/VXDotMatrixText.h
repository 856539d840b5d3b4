#pragma once

#include <cstdint>

#include "dmd/DotMatrixText.h"
#include "jy/containers/DynamicArray.h"
#include "platformlib/core/MemoryShutdown.h"

// A prepared text: a laid-out text with the number of handles that hold it.
// Once no handle holds it, it waits in the pool with its glyph buffer, ready
// for the next layout.
class VXDotMatrixText : public DotMatrixText {
 public:
  // One handle less; the text goes back to the pool when it was the last.
  // Answers the count left.
  std::int32_t RemoveRef();
  void AddRef() { ++mRefCount; }
  // No glyphs and no size: what a missing or unloaded font lays out.
  void SetEmpty() {
    clear();
    setSize(0, 0);
  }
  std::int32_t GetRefCount() const { return mRefCount; }

 private:
  std::int32_t mRefCount = 0;
};

// A counted handle to a prepared text (or to none).
//
//     VXDotMatrixTextRef text = DotMatrix::Text(font, units);
//     device.drawText(*text, x, y, ...);
class VXDotMatrixTextRef {
 public:
  VXDotMatrixTextRef() = default;
  explicit VXDotMatrixTextRef(VXDotMatrixText* text) { Set(text); }
  VXDotMatrixTextRef(const VXDotMatrixTextRef& other) { Set(other.mText); }
  VXDotMatrixTextRef& operator=(const VXDotMatrixTextRef& other) {
    Set(other.mText);
    return *this;
  }
  ~VXDotMatrixTextRef() { Set(nullptr); }

  // Holds the new text before letting go of the old one, so that setting a
  // handle to a text it shares with itself keeps the text.
  void Set(VXDotMatrixText* text);

  VXDotMatrixText* Get() const { return mText; }
  VXDotMatrixText& operator*() const { return *mText; }
  VXDotMatrixText* operator->() const { return mText; }
  explicit operator bool() const { return mText != nullptr; }

 private:
  VXDotMatrixText* mText = nullptr;
};

// The process-wide store of prepared texts no handle holds. The most
// recently released text is handed out first: its buffer is the likeliest to
// fit the next text, so that steady display work allocates nothing.
class VXDotMatrixTextPool : public Shutdownable {
 public:
  static VXDotMatrixTextPool& Get();
  // Registered with the global-memory holders.
  static void CleanupGlobalMemory();

  // A text with count 0: the last released, else a new empty one.
  VXDotMatrixText* Acquire();
  // Takes a text whose count fell to 0.
  void Release(VXDotMatrixText* text);
  // Deletes every waiting text; texts in use are not the pool's.
  void Shutdown() override;
  std::int32_t GetFreeCount() const { return mFree.count; }

  VXDotMatrixTextPool() = default;
  ~VXDotMatrixTextPool() override;

 private:
  Jy::DynamicArray<VXDotMatrixText*> mFree;
};
