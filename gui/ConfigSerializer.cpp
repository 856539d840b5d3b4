#include "gui/ConfigSerializer.h"

void cConfigSerializer::Reset() {
  mObjectStack.removeAll();
  mObjects.removeAll();
  mConstants.removeAll();
  mCurrentPath.length = 0;
}

bool cConfigSerializer::PushObject(const Jy::PureString& name, cObjectPtr object) {
  if (name.length < 0 || name.length > kNameCapacity) return false;
  const std::int32_t separator = mCurrentPath.length > 0 ? 1 : 0;
  if (mCurrentPath.length + separator + name.length > kPathCapacity) return false;

  sObjectStackInfo& entry = mObjectStack.add();
  entry.object = object;
  entry.name.set(name);

  if (separator != 0) mCurrentPath.data[mCurrentPath.length++] = ':';
  if (name.length > 0) {
    std::memcpy(mCurrentPath.data + mCurrentPath.length, name.data, static_cast<std::size_t>(name.length));
    mCurrentPath.length += name.length;
  }

  sObjectEntry& registered = mObjects.add();
  registered.path.set(mCurrentPath.view());
  registered.object = object;
  return true;
}

void cConfigSerializer::PopObject() {
  if (mObjectStack.count == 0) return;
  const sObjectStackInfo& top = mObjectStack[mObjectStack.count - 1];
  std::int32_t length = mCurrentPath.length - top.name.length;
  // The ':' before the name, unless the name was the outermost.
  if (length > 0) --length;
  mCurrentPath.length = length < 0 ? 0 : length;
  mObjectStack.removeAt(mObjectStack.count - 1);
}

cObjectPtr cConfigSerializer::GetObject(const Jy::PureString& path) const {
  for (const sObjectEntry& entry : mObjects) {
    if (entry.path == path) return entry.object;
  }
  return cObjectPtr();
}

void cConfigSerializer::CreateConstant(const Jy::ConfigNode& node) {
  if (node.name.length > kNameCapacity) return;
  for (sConstEntry& constant : mConstants) {
    if (constant.name == node.name) {
      constant.value = &node.value;
      return;
    }
  }
  sConstEntry& constant = mConstants.add();
  constant.name.set(node.name);
  constant.value = &node.value;
}

const Jy::ConfigValue& cConfigSerializer::GetValue(const Jy::ConfigValue& value) const {
  if (value.isS32() || value.isS64() || value.isFloat()) return value;
  if (!value.isText()) return value;
  const Jy::PureString text = value.text();
  for (const sConstEntry& constant : mConstants) {
    if (constant.name == text) return *constant.value;
  }
  return value;
}
