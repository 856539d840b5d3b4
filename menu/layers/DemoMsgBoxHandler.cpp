/*
 * Provides two message-box demos. cDemoMsgBoxHandler opens a question box on activation whose OK
 * and cancel functions call back into the handler, which prints the choice.
 * cDemoSpecialMsgBoxHandler builds a special box with one normal button and two list buttons. Its
 * Update waits until the box's channel reaches the Work state and then opens the box. After the
 * box closes, Update prints the result and drops it.
 */
#include "menu/layers/DemoMsgBoxHandler.h"

#include <cstdio>

#include "jy/core/Ucs2.h"

void EnsureDemoMsgBoxHandlerLinked() {}

RTI_DEFINE_CLASS(cDemoMsgBoxHandler)
void cDemoMsgBoxHandler::InitClass(cClassRTIBase* rti, cDemoMsgBoxHandler*) {
  RTI_ADD_PARENT(rti, cBasicGUILayerHandler);
}

void cDemoMsgBoxHandler::Activate() {
  static constexpr char kQuestion[] = "Leave the table?";
  Jy::Ucs2 question;
  // The length leaves out the terminating null, so it is 16 characters.
  question.set(kQuestion, static_cast<std::int32_t>(sizeof kQuestion) - 1);
  // The process manager keeps the process until the box has ended.
  auto* box = new cGUIMsgBoxProcess(question, 0, 1, 0, nullptr);
  // "MBOK" is registered as function 0 and routed to OnOk; "MBCANCEL" is function 1 and goes to
  // OnCancel. Both callbacks are bound to this handler.
  box->AddFunction(Jy::PureString("MBOK"), 0,
                   cGUIMsgBoxProcess::Callback::create<cDemoMsgBoxHandler, &cDemoMsgBoxHandler::OnOk>(*this),
                   0);
  box->AddFunction(
      Jy::PureString("MBCANCEL"), 1,
      cGUIMsgBoxProcess::Callback::create<cDemoMsgBoxHandler, &cDemoMsgBoxHandler::OnCancel>(*this), 0);
}

void cDemoMsgBoxHandler::OnOk(cGUIMsgBoxProcess*) { Log("chose 0"); }

void cDemoMsgBoxHandler::OnCancel(cGUIMsgBoxProcess*) { Log("chose 1"); }

void cDemoMsgBoxHandler::Log(const char* what) {
  std::fprintf(stderr, "gui demo: message box %s\n", what);
  std::fflush(stdout);
}

RTI_DEFINE_CLASS(cDemoSpecialMsgBoxHandler)
void cDemoSpecialMsgBoxHandler::InitClass(cClassRTIBase* rti, cDemoSpecialMsgBoxHandler*) {
  RTI_ADD_PARENT(rti, cBasicGUILayerHandler);
}

void cDemoSpecialMsgBoxHandler::Activate() {
  static constexpr char kText[] = "Sign in with";
  // The new instance replaces any box held from an earlier activation.
  mBox = new cSpecialMsgBoxInstance;
  mBox->text.set(kText, static_cast<std::int32_t>(sizeof kText) - 1);
  cSpecialMsgBoxInstance::sButton button;
  // One button object is reused, and Setup refills it before each add.
  button.Setup(-1, Jy::PureString("MBCANCEL"), {});
  mBox->AddNormalButton(button);
  for (const char* key : {"CONTINUE", "MBRETRY"}) {
    button.Setup(-1, Jy::PureString(key), {});
    mBox->AddListButton(button);
  }
  // Resetting this flag makes Update wait for the channel again and then open the new box.
  mOpened = false;
}

void cDemoSpecialMsgBoxHandler::Update(float) {
  // Without a box nothing happens; this holds until the next Activate.
  if (mBox.IsNull()) return;
  if (!mOpened) {
    // The service made in this frame starts its channels in the next.
    cGUIMsgBoxHandlerInstance* channel = cGUIMsgBoxHandler::Get()->GetChannel(mBox->channel);
    // Below the Work state the box is not opened yet, and the check repeats on the next frame.
    if (channel->GetState() < PlatformLib::eProcessState::Work) return;
    mBox->Open();
    mOpened = true;
    return;
  }
  // While the box is open, Update just waits.
  if (mBox->IsOpen()) return;
  std::fprintf(stderr, "gui demo: special box ended %d\n", static_cast<int>(mBox->GetResult()));
  std::fflush(stdout);
  // Clearing the box ends the polling, so the result is printed only once.
  mBox = nullptr;
}
