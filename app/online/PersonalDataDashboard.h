#pragma once

#include <cstdint>

#include "jy/containers/DynamicArray.h"
#include "jy/core/String.h"
#include "online/GetAuthInfoProcess.h"
#include "online/OnlineOperation.h"
#include "online/VELMORGameServer.h"
#include "platformlib/core/PPtr.h"

class cSpecialMsgBoxInstance;
class cThirdpartySignInProcess;
class cQRTGetWebAuthenticationTokenWrapperProcess;

// Opens the player's personal-data web page: the player picks the account
// (the platform player's or the device's), its credentials are taken, the
// game server hands out a one-time token, and the page opens in the browser
// with the token in its address.
class cOpenManageYourPersonalDataDashboardProcess : public cQRTOnlineOperationBaseProcess {
 public:
  static constexpr const char* kProcessName = "cOpenManageYourPersonalDataDashboardProcess";
  static constexpr std::int8_t kPickerPriority = 5;
  // No method picked yet.
  static constexpr std::int32_t kNoMethod = 17;

  // Registers itself and runs on its own.
  cOpenManageYourPersonalDataDashboardProcess();

  // What the menu's manage-personal-data action does: a player who has not
  // accepted the privacy policy, or whose account is restricted, is led
  // through the legal terms and a fresh guest sign-in first (the account
  // process's DoLegalStuff); anyone else gets the dashboard, which is
  // answered (null when the terms come first).
  static PlatformLib::PPtr<cOpenManageYourPersonalDataDashboardProcess> ManagePersonalData();

  // An option of the picker, or the only method.
  void OnAuthPicked(std::int32_t authType);
  // The caption of an account type's option.
  static const char* AuthOptionKey(std::int32_t authType);

  std::int32_t GetStep() const { return mState; }
  std::int32_t GetPickedMethod() const { return mPickedMethod; }
  const Jy::DynamicArray<std::int32_t>& GetMethods() const { return mMethods; }
  cSpecialMsgBoxInstance* GetPicker() const { return mPicker.Get(); }
  const sQRTAuthInfo& GetCredentials() const { return mAuthInfo; }
  const Jy::String& GetToken() const { return mToken; }
  // The address last handed to the browser (empty before).
  const Jy::String& GetOpenedAddress() const { return mOpenedAddress; }

 protected:
  ~cOpenManageYourPersonalDataDashboardProcess() override;
  bool OnStart(double dt) override;
  bool OnWork(double dt) override;

 private:
  void PopAuthPicker();
  bool TakeoverGetAuthInfoProcessResult();
  void OpenPage();
  void InternalError(std::int32_t code, const char* function = __builtin_FUNCTION(),
                     const char* file = __builtin_FILE(), std::uint32_t line = __builtin_LINE());
  void WaitFor(PlatformLib::Process* process);

  PlatformLib::PPtr<cQRTGetAuthInfoProcess> mAuthInfoProcess;
  PlatformLib::PPtr<cThirdpartySignInProcess> mSignInProcess;
  PlatformLib::PPtr<cQRTGetWebAuthenticationTokenWrapperProcess> mTokenOperation;
  std::int32_t mPickedMethod = kNoMethod;
  sQRTAuthInfo mAuthInfo;
  Jy::String mToken;
  Jy::String mErrorTextKey;
  PlatformLib::PPtr<cSpecialMsgBoxInstance> mPicker;
  Jy::DynamicArray<std::int32_t> mMethods;
  Jy::String mOpenedAddress;
  std::int8_t mState = 0;
};
