/*
 * JournalLayer adds to PlainLayer a note in a journal for each call the root makes, as
 * "name:Call". It answers activity, input handling, input taking and orientation readiness from
 * public fields that a test sets. Layers built by tests get their journal in the constructor.
 * Layers built from config take sDefaultJournal at construction and record the keys passed to
 * SerializeCustom.
 */
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "gui/GUILayer.h"
#include "gui/input/GUIButtonEvent.h"
#include "tests/gui/GUITestParams.h"

namespace GUITest {

// A layer that writes every call the root makes into a shared journal
// ("name:Call") and answers as the test sets it.
class JournalLayer : public PlainLayer {
  RTI_DECLARE_LAYER_CLASS(JournalLayer)

 public:
  JournalLayer() = default;
  JournalLayer(const char* name, std::int16_t priority, std::vector<std::string>* journal)
      : mJournal(journal) {
    SetLayerName(name);
    mPriority = priority;
  }

  void Destroy() override { note("Destroy"); }
  void Initialize(Jy::LoadRepository&, cGraphicsLib*) override { note("Initialize"); }
  void Upload(Jy::UploadRepository&) override { note("Upload"); }
  void PostInitialize() override { note("PostInitialize"); }
  void Process(float) override {
    note("Process");
    // The note comes first, so anything the callback does appears after this layer's Process in
    // the journal.
    if (onProcess) onProcess(*this);
  }
  void PreRender() override { note("PreRender"); }
  bool IsActive() const override { return active; }
  bool HandleInput() const override { return handlesInput; }
  // Every offered event is kept. The return value is takesInput, which is false by default.
  bool OnButtonEvent(GUI::sButtonEventData& event) override {
    events.push_back(event);
    note("Button");
    return takesInput;
  }
  void PrepareForOrientationChange() override { note("Prepare"); }
  bool IsReadyForOrientationChange() const override { return ready; }
  void BeReadyForOrientationChangeNow() override {
    note("BeReadyNow");
    // This is the only place ready is set back to true, so tests can tell that a layer was forced
    // ready.
    ready = true;
  }
  void ChangeOrientation(std::int32_t orientation) override { note("Change" + std::to_string(orientation)); }
  void OnResolutionChanged() override { note("Resolution"); }

  // Does nothing when the layer has no journal.
  void note(const std::string& what) const {
    if (mJournal != nullptr)
      mJournal->push_back(std::string(GetLayerName().data, GetLayerName().length) + ":" + what);
  }

  bool active = true;
  bool handlesInput = true;
  bool takesInput = false;
  mutable bool ready = true;
  std::vector<GUI::sButtonEventData> events;
  void (*onProcess)(JournalLayer&) = nullptr;
  // Layers made by configuration write into the default journal.
  static inline std::vector<std::string>* sDefaultJournal = nullptr;
  // The default is read when the layer is constructed, so changing sDefaultJournal later does not
  // move existing layers.
  std::vector<std::string>* mJournal = sDefaultJournal;
  // What configuration handed to SerializeCustom (keys).
  std::vector<std::string> customKeys;
  void SerializeCustom(const Jy::ConfigNode& node, cConfigSerializer*) override {
    customKeys.emplace_back(node.name.data, node.name.length);
  }
};

}  // namespace GUITest
