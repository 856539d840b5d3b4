#pragma once

#include <cstdint>

#include "jy/core/String.h"
#include "vornix/VXTargetClass.h"

// The application's store of named 32-bit user values, one for the process.
class UserPropertyInterface {
 public:
  virtual ~UserPropertyInterface() = default;
  virtual void Set(const Jy::PureString& name, std::int32_t value) = 0;
  // False, value untouched, when the store holds nothing under the name.
  virtual bool Get(const Jy::PureString& name, std::int32_t& value) = 0;
};

// A 32-bit integer kept under PropertyName in the user-property store. The
// object keeps no copy: every slot asks the store installed at that moment.
// Without a store "Get" answers DefaultValue whole and the others do
// nothing.
class UserPropertyInt : public VXTargetClass<UserPropertyInt, VXTarget> {
 public:
  // The store; null until the application installs one.
  static inline UserPropertyInterface* m_Interface = nullptr;

  VXStr PropertyName;
  std::int64_t DefaultValue = 0;

  static inline std::int32_t sValue = -1;

  static void DescribeType(VXTypeBuilder<UserPropertyInt>& type);

  void OnSetDefault();
  void OnGet();
  // The store keeps the low 32 bits.
  void OnSet(const std::int64_t& value);
  // The stored value plus one (wrapping), or DefaultValue plus one when the
  // store has none; fires nothing.
  void OnInc();
};
