#pragma once

#include <cstdint>

#include "jy/containers/DynamicArray.h"
#include "vornix/VXObjectPVP.h"
#include "vornix/VXTargetClass.h"

// A far sender hands each "Send" on to every far receiver that named it in
// its "Sender", so distant parts of a script need no connection from each
// source. Receivers enrol at initialisation, in the engine's order, and stay
// enrolled for good: a later "Sender" write changes nothing.
class FarReceiverBase;

class FarSendBase : public VXTargetClass<FarSendBase, VXTarget> {
 public:
  // Owned list; the receivers belong to the engine.
  Jy::DynamicArray<FarReceiverBase*> receivers;

  static void DescribeType(VXTypeBuilder<FarSendBase>& type) { type.Name("FarSendBase").BaseType(true); }

  void Enrol(FarReceiverBase* receiver) { receivers.add(receiver); }
  // Every receiver gets the value as it was sent, even when a handler
  // changes its source; one enrolled by a handler meanwhile is served too.
  template <class T>
  void HandleSend(const T& value);
};

class FarReceiverBase : public VXTargetClass<FarReceiverBase, VXTarget> {
 public:
  static void DescribeType(VXTypeBuilder<FarReceiverBase>& type) {
    type.Name("FarReceiverBase").BaseType(true);
  }
  // The receiver's "Sender"; a bare base has none.
  virtual FarSendBase* GetSender() const { return nullptr; }
  // Without a sender the receiver stays unenrolled.
  void Initialize() override {
    if (FarSendBase* sender = GetSender()) sender->Enrol(this);
  }
  template <class T>
  void Receive(const T& value) {
    TriggerSignal(VXStr::Ref("Receive"), value);
  }
};

template <class T>
void FarSendBase::HandleSend(const T& value) {
  const T copy = value;
  for (std::int32_t i = 0; i < receivers.count; ++i) receivers[i]->Receive(copy);
}

// One family: sender C over value type T, with "Send" and its receivers'
// reference provider.
template <class C, class T>
class FarSendOf : public VXTargetClass<C, FarSendBase> {
 public:
  static void DescribeType(VXTypeBuilder<C>& type) {
    type.Name(C::kTypeName);
    type.template Slot<&C::OnSend>("Send");
  }
  void OnSend(const T& value) { this->HandleSend(value); }
};

template <class S>
class VXObjectPVPFarSend : public VXObjectPVP<S> {
 public:
  VXStr GetSignature() override { return VXStr::Ref(S::kTypeName); }
  VXStr GetDefinition(std::int32_t) override { return VXStr::Ref(S::kSelector); }
};

template <class C, class S, class T>
class FarReceiverOf : public VXTargetClass<C, FarReceiverBase> {
 public:
  S* sender = nullptr;

  static void DescribeType(VXTypeBuilder<C>& type) {
    type.Name(C::kTypeName);
    type.template Property<&C::sender>("Sender", VX_PROVIDER(VXObjectPVPFarSend<S>, nullptr),
                                       S::kSenderFlags);
    type.template Signal<T>("Receive");
  }
  FarSendBase* GetSender() const override { return sender; }
};

// The VOID sender delivers the number 0, its receivers emit without a value.
class FarSendVOID : public VXTargetClass<FarSendVOID, FarSendBase> {
 public:
  static constexpr const char* kTypeName = "FarSendVOID";
  static constexpr const char* kSelector = "ObjectSelector(FarSendVOID,True)";
  static constexpr std::int32_t kSenderFlags = 0;
  static void DescribeType(VXTypeBuilder<FarSendVOID>& type) {
    type.Name(kTypeName);
    type.Slot<&FarSendVOID::SlotHandlerSend>("Send");
  }
  void SlotHandlerSend() { HandleSend(std::int64_t{0}); }
};
class FarSendBOOL : public FarSendOf<FarSendBOOL, bool> {
 public:
  static constexpr const char* kTypeName = "FarSendBOOL";
  static constexpr const char* kSelector = "ObjectSelector(FarSendBOOL,True)";
  static constexpr std::int32_t kSenderFlags = 0;
};
class FarSendINT : public FarSendOf<FarSendINT, std::int64_t> {
 public:
  static constexpr const char* kTypeName = "FarSendINT";
  static constexpr const char* kSelector = "ObjectSelector(FarSendINT,True)";
  static constexpr std::int32_t kSenderFlags = 0;
};
// The one family whose link is saved with the table state.
class FarSendFLOAT : public FarSendOf<FarSendFLOAT, float> {
 public:
  static constexpr const char* kTypeName = "FarSendFLOAT";
  static constexpr const char* kSelector = "ObjectSelector(FarSendFLOAT,True)";
  static constexpr std::int32_t kSenderFlags = VXPropertyDesc::kSaved;
};
class FarSendSTRING : public FarSendOf<FarSendSTRING, VXUcs2> {
 public:
  static constexpr const char* kTypeName = "FarSendSTRING";
  static constexpr const char* kSelector = "ObjectSelector(FarSendSTRING,True)";
  static constexpr std::int32_t kSenderFlags = 0;
};

class FarReceiverVOID : public FarReceiverOf<FarReceiverVOID, FarSendVOID, VXVoid> {
 public:
  static constexpr const char* kTypeName = "FarReceiverVOID";
};
class FarReceiverBOOL : public FarReceiverOf<FarReceiverBOOL, FarSendBOOL, bool> {
 public:
  static constexpr const char* kTypeName = "FarReceiverBOOL";
};
class FarReceiverINT : public FarReceiverOf<FarReceiverINT, FarSendINT, std::int64_t> {
 public:
  static constexpr const char* kTypeName = "FarReceiverINT";
};
class FarReceiverFLOAT : public FarReceiverOf<FarReceiverFLOAT, FarSendFLOAT, float> {
 public:
  static constexpr const char* kTypeName = "FarReceiverFLOAT";
};
class FarReceiverSTRING : public FarReceiverOf<FarReceiverSTRING, FarSendSTRING, VXUcs2> {
 public:
  static constexpr const char* kTypeName = "FarReceiverSTRING";
};
