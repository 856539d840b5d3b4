/*
 * Runs a table's script engine with the table's display layer added on top. Parsing a script adds
 * the "DotMatrix" object, and AddToLoadRepository binds the device to it. Initialize then links
 * every display interface. Each frame, ProcessCoreVX advances the clock, runs the processing
 * queues in a fixed order and lets the display process last. The lamp controller starts in two
 * stages: the first at Initialize and the second at the first frame.
 */
#include "rvn/VXTable.h"

#include "jy/core/Utf8Util.h"
#include "vornix/VXInterface.h"

VXTable::VXTable(std::int32_t capacity, std::int32_t frameworkVersion, std::int32_t debugVersion,
                 DotMatrixDevice* device)
    : VXEngine(capacity, frameworkVersion, debugVersion), mDevice(device) {}

bool VXTable::LoadScriptText(Jy::InputStream& stream) { return AddDotMatrix(ParseTxt(stream)); }

bool VXTable::LoadScriptBinary(Jy::InputStream& stream) { return AddDotMatrix(ParseBin(stream)); }

bool VXTable::AddDotMatrix(bool parsed) {
  // The display layer is added only after a successful parse; a null from AddObject also reports
  // failure.
  if (!parsed) return false;
  mDotMatrix = static_cast<DotMatrix*>(
      AddObject(Jy::PureString("DotMatrix"), VXStr::Ref("DotMatrix"), VXStr::Ref("DotMatrix"), false));
  if (mDotMatrix == nullptr) return false;
  mDotMatrix->SetTable(this);
  return true;
}

void VXTable::AddToLoadRepository(const Jy::PureString& path, const Jy::PureString& name) {
  // The device is given to the display layer before the engine's own repository load runs.
  if (mDotMatrix != nullptr) mDotMatrix->SetDMD(mDevice);
  VXEngine::AddToLoadRepository(path, name);
}

void VXTable::Initialize() {
  VXEngine::Initialize();
  // The lamp controllers' first stage runs after every object's Initialize.
  mLights.InitAllCtrl1();
  if (mDotMatrix == nullptr) return;
  VXTypeManager::VXMultiMapIterator interfaces = GetTypeManager().GetIterator(VXStr::Ref("DMInterfaceBase"));
  VXTarget* interface = nullptr;
  while (interfaces.GetNext(interface)) mDotMatrix->LinkInterface(static_cast<DMInterfaceBase*>(interface));
}

void VXTable::ProcessCoreVX(float dt) {
  static constexpr VXProcessableType kOrder[] = {
      kProcessController,         kProcessTimers, kProcessSensors, kProcessMechanisms, kProcessLightEffects,
      kProcessResourceInterfaces, kProcessSound};
  AdvanceGameClock(dt);
  // The second lamp stage runs once, at the first frame. Nothing here clears the flag, so Reset
  // does not repeat this stage.
  if (!mLightsStarted) {
    mLightsStarted = true;
    mLights.InitAllCtrl2();
  }
  // The queues run in kOrder every frame, controller first and sound last; the display layer
  // processes after all of them.
  for (const VXProcessableType queue : kOrder) ProcessQueue(queue, dt);
  if (mDotMatrix != nullptr) mDotMatrix->Process();
}

void VXTable::Reset() {
  mLights.ResetAll();
  VXEngine::Reset();
}

bool VXTable::LoadState(DataBufferIOHandler& handler, bool restoreClock) {
  const bool loaded = Load(handler, restoreClock);
  // DisplayInterfaces runs whether or not Load succeeded.
  if (mDotMatrix != nullptr) mDotMatrix->DisplayInterfaces();
  return loaded;
}

void VXTable::Dump() {
  if (mDotMatrix != nullptr) mDotMatrix->Dump();
}

Jy::String VXTable::GetDMLanguage() {
  Jy::String code;
  VXInterface* host = VXInterface::m_Instance;
  if (host == nullptr) return code;
  // English unless both the table's localisation flag and the host's localisation are on. Example:
  // the flag is on but the host language has no localised texts, so the English entry is used.
  const bool english = !(GetLocalizationFlag() && host->IsLocalizationEnabled());
  const VXUcs2 text = host->GetString(Jy::PureString(""), Jy::PureString(kLanguageKey), english);
  // The UTF-16 text is measured first and then encoded into exactly that many bytes; with no host,
  // the empty code is returned.
  const std::int32_t bytes = Jy::Utf8Util::encodedSize(text.data, text.length);
  code.allocate(bytes);
  Jy::Utf8Util::encode(text.data, text.length, reinterpret_cast<std::uint8_t*>(code.writableData()), bytes);
  return code;
}
