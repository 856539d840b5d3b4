#pragma once

// The process-wide instance of a class, made on first use: T derives from
// Singleton<T>. There is no lock; the first Get of each type comes from the
// main thread. The instance is never destroyed here: a counted singleton
// lives by its count.

namespace PlatformLib {

template <class T>
class Singleton {
 public:
  static T* Get() {
    if (sInstance == nullptr) sInstance = new T;
    return sInstance;
  }
  // The instance if one was made; none otherwise. For readers that must not
  // bring the whole service up just to look.
  static T* Find() { return sInstance; }

 protected:
  Singleton() = default;
  ~Singleton() = default;

  static inline T* sInstance = nullptr;
};

}  // namespace PlatformLib
