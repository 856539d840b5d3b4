#pragma once

#include <cstdint>

#include "rvn/dotmatrix/Event.h"
#include "vornix/VXObjectPVP.h"
#include "vornix/VXTargetClass.h"

class DMInterface;

// Binds one event to one queued interface ("EventEmiter"): raises it with
// the data it holds, as a top event (on a cleared interface) or forwarded
// while the interface already shows an animation or a message, as asked.
class EventEmiter : public VXTargetClass<EventEmiter, VXTarget> {
 public:
  Event* key = nullptr;
  bool topEvent = false;
  bool only_if_no_other_message = false;
  bool only_if_no_other_anim = false;
  VXUcs2 data;
  DMInterface* DMI = nullptr;

  static void DescribeType(VXTypeBuilder<EventEmiter>& type);
  void Initialize() override { mInitialData = data; }
  // Forgets texts set since initialisation.
  void Reset() override { data = mInitialData; }

  void Onemit();
  void OnemitWithData(const VXUcs2& text);
  void OnsetData(const VXUcs2& text) { data = text; }
  void OnclearDMI();

 private:
  VXUcs2 mInitialData;
};

class VXObjectPVPEventEmiter : public VXObjectPVP<EventEmiter> {
 public:
  VXStr GetSignature() override { return VXStr::Ref("EventEmiter"); }
  VXStr GetDefinition(std::int32_t) override { return VXStr::Ref("ObjectSelector(EventEmiter,True)"); }
};

// A second entry point to an emitter ("EventEmiterInterface").
class EventEmiterInterface : public VXTargetClass<EventEmiterInterface, VXTarget> {
 public:
  Event* key = nullptr;  // kept for the saved layout; no operation reads it
  EventEmiter* emitter = nullptr;

  static void DescribeType(VXTypeBuilder<EventEmiterInterface>& type);
  void Initialize() override {}

  void Onemit();
  void OnemitWithData(const VXUcs2& text);
  void OnsetData(const VXUcs2& text);
  void OnclearDMI();
};

// Up to four events raised in order by one trigger ("EventEmiterNG", sizes
// 1 to 4: "key_00" to "key_03"). The forward conditions are fixed before
// the first key, and a top raise clears only before the first.
class EventEmiterNG : public VXTargetClass<EventEmiterNG, VXTarget> {
 public:
  static constexpr std::int32_t kMaxKeys = 4;

  bool topEvent = false;
  bool only_if_no_other_message = false;
  bool only_if_no_other_anim = false;
  VXUcs2 data;
  DMInterface* DMI = nullptr;
  Event* keys[kMaxKeys] = {};

  static void DescribeType(VXTypeBuilder<EventEmiterNG>& type);
  void Initialize() override { mInitialData = data; }
  void Reset() override { data = mInitialData; }

  void Onemit();
  void OnemitWithData(const VXUcs2& text);
  void OnsetData(const VXUcs2& text) { data = text; }
  void OnclearDMI();

 private:
  VXUcs2 mInitialData;
};

// Adds a fixed score and raises an event with that score as its data
// ("ScoreingForwarder"): shown on an idle interface, forwarded on a busy one.
class ScoreingForwarder : public VXTargetClass<ScoreingForwarder, VXTarget> {
 public:
  Event* event = nullptr;
  std::int64_t score = 100;
  VXStr scoreGeometry;

  static void DescribeType(VXTypeBuilder<ScoreingForwarder>& type);
  // The node of scoreGeometry ("BALL" in any case: none).
  void InitializeGeometry() override;

  void Onemit_on_this(const DMI_AND_Data_Ref& ref);

 private:
  Jy::Fp::Space* mNode = nullptr;
};
