#pragma once

namespace PlatformLib {

// A process-wide object made on first use and destroyed with the program's
// statics. From the moment its destruction begins Get answers null, so an
// object released later in the exit (a static built before the first Get)
// finds none instead of a destroyed one. T is default-constructible.
//
//     if (Registry* registry = ExitSafeStatic<Registry>::Get()) registry->Add(this);
template <class T>
class ExitSafeStatic {
 public:
  static T* Get() {
    if (sReleased) return nullptr;
    static Holder holder;
    return holder.object;
  }

 private:
  struct Holder {
    T* object = new T;
    Holder() = default;
    Holder(const Holder&) = delete;
    Holder& operator=(const Holder&) = delete;
    ~Holder() {
      sReleased = true;
      delete object;
      object = nullptr;
    }
  };

  // Constant-initialised: valid before and after every dynamic initialiser.
  static inline constinit bool sReleased = false;
};

}  // namespace PlatformLib
