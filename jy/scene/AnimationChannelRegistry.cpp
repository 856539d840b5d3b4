// The registry of channel kinds. Each kind registers its entry (id, name,
// parent and creator) where its constructor is compiled; listing every kind
// here also ties the kinds into any program that reads animation files, since
// the loader below lives in this file. A new kind is added to the list.

#include "jy/base/Fatal.h"
#include "jy/core/TypeInfo.h"
#include "jy/scene/AnimationChannel.h"
#include "jy/scene/PointChannels.h"
#include "jy/scene/QuantisedChannels.h"
#include "jy/scene/RotationChannels.h"
#include "jy/scene/ScalarChannels.h"
#include "jy/scene/TcbNoiseChannels.h"

namespace Jy {

namespace {

const TypeInfo* const kinds[] = {
    &AnimationChannel::staticTypeInfo(),
    &AnimationChannel_float::staticTypeInfo(),
    &AnimationChannel_float_float::staticTypeInfo(),
    &AnimationChannel_float_Linear_float::staticTypeInfo(),
    &AnimationChannel_float_Bezier_float::staticTypeInfo(),
    &AnimationChannel_float_MaxTcb_float::staticTypeInfo(),
    &AnimationChannel_float_Constant_float::staticTypeInfo(),
    &AnimationChannel_float_MaxNoise_float::staticTypeInfo(),
    &AnimationChannel_float_List_float::staticTypeInfo(),
    &AnimationChannel_float_Point3_float::staticTypeInfo(),
    &AnimationChannel_float_bool::staticTypeInfo(),
    &AnimationChannel_float_List_bool::staticTypeInfo(),
    &AnimationChannel_float_Linear_Point3_float::staticTypeInfo(),
    &AnimationChannel_float_Bezier_Point3_float::staticTypeInfo(),
    &AnimationChannel_float_MaxTcb_Point3_float::staticTypeInfo(),
    &AnimationChannel_float_Quaternion_float::staticTypeInfo(),
    &AnimationChannel_float_Slerp_Quaternion_float::staticTypeInfo(),
    &AnimationChannel_float_Lerp_Quaternion_float::staticTypeInfo(),
    &AnimationChannel_float_Lerp_Quaternion_float_A::staticTypeInfo(),
    &AnimationChannel_float_Channel3::staticTypeInfo(),
    &AnimationChannel_float_IndependentEulerAngles3_float::staticTypeInfo(),
    &AnimationChannel_float_Transform::staticTypeInfo(),
    &AnimationChannel_float_Matrix3x4::staticTypeInfo(),
    &AnimationChannel_float_Lerp_Translation_float_Lerp_Quaternion_float::staticTypeInfo(),
    &AnimationChannel_float_Lerp_Translation_float_Lerp_Quaternion_float_A::staticTypeInfo(),
    &AnimationChannel_float_Lerp_Translation_float_Lerp_Quaternion_float_Lerp_Scale3_float::staticTypeInfo(),
    &AnimationChannel_float_Lerp_Translation_float_Lerp_Quaternion_float_Lerp_Scale3_float_A::
        staticTypeInfo(),
    &AnimationChannel_float_Const_Translation_float_Quaternion_float_Scale3_float::staticTypeInfo(),
};

}  // namespace

AnimationChannel_float::KindList AnimationChannel_float::registeredKinds() {
  return {kinds, static_cast<int>(sizeof(kinds) / sizeof(kinds[0]))};
}

const AnimationChannel_creator* AnimationChannel_float::findCreator(unsigned int id) {
  const TypeInfo* entry = nullptr;
  if (staticTypeInfo().eresolveStored(id, entry) != TypeInfo::StoredId::found) return nullptr;
  return entry->creator<AnimationChannel_creator>();
}

bool AnimationChannel_float::ecreateStored(InputStream& stream, AnimationChannel_float*& channel) {
  channel = nullptr;
  std::uint32_t id = 0;
  if (stream.read_(&id, 4) != 4) return false;
  if (id == 0) return true;
  const AnimationChannel_creator* creator = findCreator(id);
  if (creator == nullptr) return false;
  // Every entry under this family's node makes a channel of this family.
  channel = static_cast<AnimationChannel_float*>(creator->create(stream));
  return channel != nullptr;
}

}  // namespace Jy
