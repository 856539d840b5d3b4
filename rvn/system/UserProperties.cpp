/*
 * Connects UserPropertyInt's slots to the process-wide store. Values are cut to their low 32 bits
 * on the way in and widened on the way out, and each slot first checks that a store is installed.
 */
#include "rvn/system/UserProperties.h"

namespace {

// Keeps the low 32 bits read as signed: 4294967301 gives 5, and 4294967295 gives -1.
std::int32_t Low32(std::int64_t value) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
}

// Wraps like the store's 32-bit arithmetic instead of overflowing.
std::int32_t PlusOne(std::int32_t value) {
  // The addition is done unsigned to avoid signed overflow, so 2147483647 becomes -2147483648.
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(value) + 1u);
}

}  // namespace

void UserPropertyInt::DescribeType(VXTypeBuilder<UserPropertyInt>& type) {
  type.Name("UserPropertyInt").SaveVersions(31, 0xFFFFFFFF);
  type.Property<&UserPropertyInt::PropertyName>("PropertyName", VX_PROVIDER(VXStringPVP, ""));
  type.Property<&UserPropertyInt::DefaultValue>("DefaultValue", VX_PROVIDER(VXInt64PVP, 0));
  type.Slot<&UserPropertyInt::OnSetDefault>("SetDefault");
  type.Slot<&UserPropertyInt::OnGet>("Get");
  type.Slot<&UserPropertyInt::OnSet>("Set");
  type.Slot<&UserPropertyInt::OnInc>("Inc");
  sValue = type.Signal<std::int64_t>("Value");
}

void UserPropertyInt::OnSetDefault() {
  if (m_Interface != nullptr) m_Interface->Set(PropertyName.view(), Low32(DefaultValue));
}

void UserPropertyInt::OnSet(const std::int64_t& value) {
  if (m_Interface != nullptr) m_Interface->Set(PropertyName.view(), Low32(value));
}

void UserPropertyInt::OnGet() {
  std::int32_t value = Low32(DefaultValue);
  if (m_Interface != nullptr && m_Interface->Get(PropertyName.view(), value)) {
    Raise(sValue, static_cast<std::int64_t>(value));
  } else {
    // Raises the full 64-bit DefaultValue: 4294967296 is heard here as 4294967296, but as 0 once
    // SetDefault has stored it.
    Raise(sValue, DefaultValue);
  }
}

void UserPropertyInt::OnInc() {
  if (m_Interface == nullptr) return;
  std::int32_t value = Low32(DefaultValue);
  if (!m_Interface->Get(PropertyName.view(), value)) value = Low32(DefaultValue);
  m_Interface->Set(PropertyName.view(), PlusOne(value));
}
