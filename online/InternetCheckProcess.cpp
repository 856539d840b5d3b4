/*
 * Runs a repeating internet check as a process that owns itself. Each frame, OnWork moves through
 * a three-step cycle: it makes a probe through a factory, polls it until it answers, stores the
 * answer and raises ProbeCompleted, then pauses before the next round. The factory is the one
 * given to SetProbeFactory, else a TCP factory for the address read from settings, else a probe
 * that reads the platform's network type. The process holds a reference to itself from
 * construction until OnFinished. It aborts any running probe when it is replaced, finished or
 * destroyed.
 */
#include "online/InternetCheckProcess.h"

#include "online/GameServerSettings.h"
#include "platformlib/net/TCPChannel.h"
#include "platformlib/process/Online.h"

namespace {

// Reads the platform's network type: answered at once, nothing waits.
class NetworkTypeProbe final : public cInternetProbe {
 public:
  void Begin() override {
    PlatformLib::NetworkTypeSource* source = PlatformLib::Online::GetNetworkTypeSource();
    const PlatformLib::NetworkType type =
        source != nullptr ? source->GetNetworkType() : PlatformLib::NetworkType::None;
    // None and NotRead both count as unreachable, and so does a missing source, which reads as
    // None.
    mReachable = type != PlatformLib::NetworkType::None && type != PlatformLib::NetworkType::NotRead;
  }
  bool Poll(bool& reachable) override {
    reachable = mReachable;
    return true;
  }

 private:
  bool mReachable = false;
};

class NetworkTypeProbeFactory final : public cInternetProbeFactory {
 public:
  PlatformLib::PPtr<cInternetProbe> CreateProbe() override {
    return PlatformLib::PPtr<cInternetProbe>(new NetworkTypeProbe);
  }
};

// One stateless fallback factory serves every check process.
NetworkTypeProbeFactory gDefaultFactory;

}  // namespace

// Reading the setting may stop; the process only holds itself and joins the
// manager once nothing is left that can, so a stopped construction leaves
// no registered remains behind.
cLOMInternetCheckProcess::cLOMInternetCheckProcess()
    : Process(kProcessName, false),
      mAddress(PlatformLib::ReadAddressSetting(kAddressSetting, kMaxAddressLength)) {
  // Only a non-empty setting gets a TCP factory; with none, step 0 falls through to the
  // network-type factory.
  if (mAddress.length > 0) mAddressFactory = std::make_unique<cTCPInternetProbeFactory>(mAddress);
  mSelf.Set(this);
  Register();
}

cLOMInternetCheckProcess::~cLOMInternetCheckProcess() {
  if (mProbe) mProbe->Abort();
}

void cLOMInternetCheckProcess::OnFinished() {
  if (mProbe) mProbe->Abort();
  mProbe.Set(nullptr);
  // sInstance is cleared only while it still points here, so a newer instance stays in place.
  if (sInstance == this) sInstance = nullptr;
  // The process manager holds the process while it calls this.
  mSelf.Set(nullptr);
}

void cLOMInternetCheckProcess::SetProbeFactory(cInternetProbeFactory* factory) {
  mFactory = factory;
  if (mProbe) mProbe->Abort();
  mProbe.Set(nullptr);
  // Going back to step 0 makes the next OnWork create a probe from the new factory, even in the
  // middle of a pause.
  mStep = 0;
  mPauseTimer = 0.0f;
}

bool cLOMInternetCheckProcess::OnWork(double dt) {
  switch (mStep) {
    case 0: {
      cInternetProbeFactory* factory = mFactory != nullptr          ? mFactory
                                       : mAddressFactory != nullptr ? mAddressFactory.get()
                                                                    : &gDefaultFactory;
      mProbe = factory->CreateProbe();
      if (mProbe) mProbe->Begin();
      mStep = 1;
      break;
    }
    case 1: {
      bool reachable = false;
      // A factory that could make no probe answers "no connection".
      if (mProbe && !mProbe->Poll(reachable)) break;
      mInternetAvailable = reachable;
      ++mProbeCount;
      // The probe is dropped before the event fires, so a handler sees step 2 and no probe.
      mProbe.Set(nullptr);
      mStep = 2;
      ProbeCompleted.Trigger(mInternetAvailable);
      break;
    }
    case 2:
      mPauseTimer += static_cast<float>(dt);
      // Example: at 60 frames a second dt is about 0.0167, so about 300 frames pass before the
      // timer reaches 5 s.
      if (mPauseTimer >= kPauseSeconds) {
        mPauseTimer = 0.0f;
        mStep = 0;
      }
      break;
    default:
      mStep = 0;
      break;
  }
  // The check runs for the whole run.
  return false;
}

cTCPInternetProbe::cTCPInternetProbe(const Jy::PureString& address) : mAddress(address) {}

cTCPInternetProbe::~cTCPInternetProbe() { Close(); }

void cTCPInternetProbe::Begin() {
  Close();
  mChannel =
      new PlatformLib::DefaultTCPChannel(mAddress, PlatformLib::ConnectionNone, PlatformLib::PacketRaw);
  mChannel->Start();
}

bool cTCPInternetProbe::Poll(bool& reachable) {
  if (mChannel.IsNull()) {
    reachable = false;
    return true;
  }
  const PlatformLib::eProcessState state = mChannel->GetState();
  // Work means the connection was made; an error, Finished or Stopped means it failed; any other
  // state means it is still connecting.
  if (state == PlatformLib::eProcessState::Work) {
    reachable = true;
  } else if (mChannel->HasError() || state == PlatformLib::eProcessState::Finished ||
             state == PlatformLib::eProcessState::Stopped) {
    reachable = false;
  } else {
    return false;
  }
  // Closing once the answer is in means each probe holds its connection only until it is decided.
  Close();
  return true;
}

void cTCPInternetProbe::Abort() { Close(); }

void cTCPInternetProbe::Close() {
  if (mChannel.IsNull()) return;
  const PlatformLib::eProcessState state = mChannel->GetState();
  // Stop is sent only to a channel that is still running; the reference is dropped in either case.
  if (state != PlatformLib::eProcessState::Finished && state != PlatformLib::eProcessState::Stopped)
    mChannel->Stop();
  mChannel.Set(nullptr);
}

PlatformLib::PPtr<cInternetProbe> cTCPInternetProbeFactory::CreateProbe() {
  return PlatformLib::PPtr<cInternetProbe>(new cTCPInternetProbe(mAddress));
}
