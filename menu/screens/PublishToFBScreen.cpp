/*
 * Builds and posts a score story. SetStory stores the story and the callback. StartActivation
 * either reuses a prepared session or starts a preparation process. OnUpdate then polls whichever
 * process mState names: preparation, the on-screen keyboard for the message, or the post itself.
 * Each one ends back in kIdle, and clicks are taken only there. CreateStoryText makes two texts
 * from one pattern: mPreview with the player's name, shown on screen, and mPosted with the actor's
 * name, which is sent. Both are cut to kStoryCapacity units.
 */
#include "menu/screens/PublishToFBScreen.h"

#include <algorithm>
#include <cstdio>
#include <limits>

#include "content/TableInfoHolder.h"
#include "content/VODHandler.h"
#include "gui/GUI.h"
#include "gui/GUIParamHolder.h"
#include "gui/components/Labels.h"
#include "gui/graphics/GameGUIJYAnim.h"
#include "gui/input/GUIButtonEvent.h"
#include "menu/GUISFX.h"
#include "online/OnlinePlayer.h"
#include "shell/BufferedString.h"
#include "shell/CommonHelpers.h"
#include "shell/StringTable.h"

RTI_DEFINE_CLASS(cPublishToFBScreen)
void cPublishToFBScreen::InitClass(cClassRTIBase* rti, cPublishToFBScreen*) {
  RTI_ADD_PARENT(rti, cDelayedActivationScreen);
}

namespace {

// Whole scores, never in millions.
constexpr std::int64_t kNeverAbbreviated = std::numeric_limits<std::int64_t>::max();

// Ids of the two label components made in OnInitialize.
constexpr std::int32_t kMessageLabel = 0;
constexpr std::int32_t kStoryLabel = 1;

// A button's event type, its string key and whether it starts visible.
struct sButtonSetup {
  std::int32_t type;
  const char* key;
  bool shown;
};
// Publish, the message entry (reached only by a controller's button) and
// Cancel.
constexpr sButtonSetup kButtonSetup[cPublishToFBScreen::kButtons] = {
    {cPublishToFBScreen::kPublish, "PUBLISH", true},
    {cPublishToFBScreen::kEdit, "EDIT_TEXT_MSG", false},
    {cPublishToFBScreen::kCancel, "MBCANCEL", true},
};

// When a param holder exists its text is used for any key; the string table is the fallback, and
// an empty string is returned when neither exists.
const Jy::Ucs2& TextOf(const char* key) {
  static const Jy::Ucs2 none;
  if (const GUI::cGUIParamHolder* holder = GUI::gGUI.GetParamHolder())
    return holder->GetText(Jy::PureString(key));
  return StringTable::sInstance != nullptr ? StringTable::sInstance->getData(Jy::PureString(key)) : none;
}

// The first unit of a UTF-16 surrogate pair.
bool IsHighSurrogate(std::uint16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }

template <class P>
bool IsFinished(const PlatformLib::PPtr<P>& process) {
  return process->GetState() == PlatformLib::eProcessState::Finished;
}

}  // namespace

cPublishToFBScreen::cPublishToFBScreen() = default;
cPublishToFBScreen::~cPublishToFBScreen() = default;

// The callback runs after a successful post; Deactivated drops it unless the screen is only
// reactivating.
void cPublishToFBScreen::SetStory(const sPublishStory& story, const FinishCallback& finished) {
  mStory = story;
  mFinished = finished;
}

Jy::PureUcs2 cPublishToFBScreen::CutAtCharacter(const Jy::PureUcs2& text, std::int32_t capacity) {
  // A negative capacity gives 0. For example, 5 units with capacity 3 and a high surrogate at
  // index 2 give length 2.
  std::int32_t length = std::clamp(text.length, 0, std::max(capacity, 0));
  // A pair cut in two would leave half a character.
  if (length > 0 && length < text.length && IsHighSurrogate(text[length - 1])) --length;
  return Jy::PureUcs2(text.data, length);
}

// Counts above 2 draw 13 bits and redraw anything above 5120; other counts draw 12 bits and redraw
// anything above 2048. The variant is d / 1024 + 1, so d = 3000 gives 3.
std::int32_t cPublishToFBScreen::DrawVariant(Jy::FastRandom& generator, std::int32_t count) {
  const bool five = count > 2;
  const std::uint32_t mask = five ? 0x1FFFu : 0xFFFu;
  const std::uint32_t bound = five ? 5120u : 2048u;
  std::uint32_t d = generator.step() & mask;
  while (d > bound) d = generator.step() & mask;
  return static_cast<std::int32_t>((d + 1024u) / 1024u);
}

void cPublishToFBScreen::SetPlayerName(const Jy::PureUcs2& name) {
  // The copy fills mName without a terminator; mNameLength carries the length.
  const Jy::PureUcs2 cut = CutAtCharacter(name, kNameCapacity);
  std::copy(cut.data, cut.data + cut.length, mName);
  mNameLength = cut.length;
}

void cPublishToFBScreen::TakeOnlineNameIfEmpty() {
  // A name already set is kept, so the online name only fills an empty one.
  if (mNameLength != 0) return;
  if (const cOnlinePlayer* player = cOnlinePlayer::Get()) SetPlayerName(player->GetUserOnlineName());
}

void cPublishToFBScreen::OnInitialize(Jy::LoadRepository&) {
  if (mScreen == nullptr || mComponents == nullptr) return;
  const Jy::SharedPointer<cGUIJYMovie> movie = mScreen->GetMovie();
  new cSimpleLabelComponent(mComponents, movie, Jy::PureString("Root.Panel.MsgText"), kMessageLabel, true);
  new cSimpleLabelComponent(mComponents, movie, Jy::PureString("Root.Panel.StoryText"), kStoryLabel, true);
  mScreen->AutoRegisterTouchableComponents(true);
  // Button i and click target i share an index, and each button gets touch events from the screen.
  for (std::int32_t i = 0; i < kButtons; ++i) {
    mButtons[i].SetClickTarget(&mTargets[i]);
    mScreen->GetTouchHandler().AddEventHandler(&mButtons[i]);
  }
}

void cPublishToFBScreen::SetupNodes() {
  if (mScreen == nullptr) return;
  const Jy::SharedPointer<cGUIJYMovie> movie = mScreen->GetMovie();
  for (std::int32_t i = 0; i < kButtons; ++i) {
    Jy::EmbeddedString<32> path;
    // i = 0 gives "Root.Panel.Button00".
    path.format(Jy::PureString("Root.Panel.Button0%n"), i);
    mButtons[i].Initialize(movie, path.view());
  }
  mAnim.Set(movie, Jy::PureString("Root.Anim"));
}

void cPublishToFBScreen::SetupButtons() {
  for (std::int32_t i = 0; i < kButtons; ++i) {
    // The slot index i goes with each button; visibility comes from kButtonSetup, so the Edit
    // button starts hidden.
    mButtons[i].Set(kButtonSetup[i].type, 0, nullptr, Jy::PureString(kButtonSetup[i].key), i, 0);
    if (kButtonSetup[i].shown)
      mButtons[i].Show();
    else
      mButtons[i].Hide();
  }
}

void cPublishToFBScreen::StartActivation() {
  ActivateButtonLayer();
  // A reactivation keeps the message, name, story texts and state as they were.
  if (GetActivationFlags() != kReactivation) {
    mMessage = Jy::Ucs2();
    if (mPrepared) {
      TakeOnlineNameIfEmpty();
      CreateStoryText();
      mState = kIdle;
    } else {
      // Without a prepared session the name is reset, so any name set earlier gives way to the
      // online name.
      mNameLength = 0;
      TakeOnlineNameIfEmpty();
      mPrepare = cZaruvidPrepareFBPublishProcess::Create();
      mState = kPreparing;
    }
  }
  SetupButtons();
  SetupPreview();
  if (cGameGUIJYAnim* anim = mAnim.AsAnim()) {
    // Clip 0 plays on entry; Deactivate plays clip 1.
    anim->ActivateClip(0);
    anim->SetPlaying(true);
  }
}

void cPublishToFBScreen::OnUpdate(float) {
  switch (mState) {
    case kPreparing:
      // A process that was never created counts as finished without error, but mPrepared stays
      // false, so the next activation prepares again.
      if (!mPrepare) {
        TakeOnlineNameIfEmpty();
        CreateStoryText();
        SetupPreview();
        mState = kIdle;
      } else if (IsFinished(mPrepare)) {
        // On error the screen navigates back with mPrepared still false.
        if (mPrepare->HasError()) {
          mPrepare = PlatformLib::PPtr<cZaruvidPrepareFBPublishProcess>();
          mState = kIdle;
          if (mCollection != nullptr) mCollection->NavBack(1, 0, 0);
          return;
        }
        // The platform's name for the post: this platform prepares nothing,
        // so the online name stands.
        TakeOnlineNameIfEmpty();
        mPrepared = true;
        mPrepare = PlatformLib::PPtr<cZaruvidPrepareFBPublishProcess>();
        mState = kIdle;
        CreateStoryText();
        SetupPreview();
      }
      break;
    case kEditing:
      if (!mEdit) {
        mState = kIdle;
      } else if (IsFinished(mEdit)) {
        // A cancelled edit keeps the old message; accepted text is cut to kStoryCapacity units.
        if (!mEdit->IsCancelled()) {
          const std::vector<std::uint16_t>& text = mEdit->GetText();
          mMessage = Jy::Ucs2(CutAtCharacter(
              Jy::PureUcs2(text.data(), static_cast<std::int32_t>(text.size())), kStoryCapacity));
          SetupPreview();
        }
        mState = kIdle;
        mEdit = PlatformLib::PPtr<cZaruvidOSKDialogProcess>();
      }
      break;
    case kPublishing:
      if (!mPublish) {
        mState = kIdle;
      } else if (IsFinished(mPublish)) {
        const bool failed = mPublish->HasError();
        mPublish = PlatformLib::PPtr<cZaruvidFBPublishProcess>();
        mState = kIdle;
        // A failed post leaves the screen idle, so Publish can be pressed again; success calls
        // mFinished before leaving.
        if (!failed) {
          mFinished();
          if (mCollection != nullptr) mCollection->NavBack(1, 0, 0);
        }
      }
      break;
    default:
      break;
  }
}

void cPublishToFBScreen::OnClicked(std::int32_t type) {
  // Clicks while a process runs are dropped, so a second Publish cannot start a second post.
  if (mState != kIdle) return;
  switch (type) {
    case kEdit:
      gGUISFX.PlaySFX(gGUISFX.GetSlot(cGUISFX::SlotPress));
      mState = kEditing;
      mEdit = cZaruvidOSKDialogProcess::Create(mMessage);
      break;
    case kCancel:
      OnDefaultBack();
      break;
    case kPublish: {
      mState = kPublishing;
      // The typed message and the actor version of the story are sent as UTF-8 together with the
      // table and the score.
      const Jy::String message = Jy::toUtf8(mMessage.data, mMessage.length);
      const Jy::String posted = Jy::toUtf8(mPosted.data, mPosted.length);
      mPublish = cZaruvidFBPublishProcess::Create(message, posted, mStory.tableContextId, mStory.value);
      gGUISFX.PlaySFX(gGUISFX.GetSlot(cGUISFX::SlotPress));
      break;
    }
    default:
      break;
  }
}

bool cPublishToFBScreen::OnButtonEvent(GUI::sButtonEventData& event) {
  // Only events of kind 0 are handled, and only for types listed in kButtonSetup.
  if (event.kind != 0) return false;
  for (const sButtonSetup& button : kButtonSetup) {
    if (button.type == event.button) {
      OnClicked(event.button);
      return true;
    }
  }
  return false;
}

void cPublishToFBScreen::SetupPreview() {
  if (mComponents == nullptr) return;
  if (auto* label = dynamic_cast<cSimpleLabelComponent*>(mComponents->GetComponent(kMessageLabel)))
    label->SetText(mMessage.length > 0 ? static_cast<const Jy::PureUcs2&>(mMessage)
                                       : TextOf("EDIT_TEXT_MSG"));
  if (auto* label = dynamic_cast<cSimpleLabelComponent*>(mComponents->GetComponent(kStoryLabel)))
    label->SetText(mPreview);
}

void cPublishToFBScreen::CreateStoryText() {
  BufferedUcs2 score;
  // The score is written in full digits.
  getScoreString(mStory.value, score, kNeverAbbreviated);
  Jy::Ucs2 table;
  // The table name stays empty for context id -1 or an unknown table.
  if (mStory.tableContextId != -1) {
    const Jy::SharedPointer<cTableInfoBase> record =
        gTableInfoHolder.FindTableInfoPtrByContextID(mStory.tableContextId);
    if (record.get() != nullptr) {
      const Jy::String name = record->GetName();
      table.set(name.data, name.length);
    }
  }
  const Jy::Ucs2 player(GetPlayerName());
  Jy::Ucs2 actor;
  const Jy::String& facebookActor = gVODHandler.GetFacebookActor();
  // The actor name from gVODHandler takes the player's place in the posted text when it is set.
  if (facebookActor.length > 0)
    actor.set(facebookActor.data, facebookActor.length);
  else
    actor = player;
  char key[32];
  bool withTable = true;
  switch (mStory.kind) {
    case sPublishStory::kPersonalBest:
      // A drawn variant of 3 gives the key "BEST_SCORE_POST03".
      std::snprintf(key, sizeof key, "BEST_SCORE_POST0%d", static_cast<int>(DrawVariant(Jy::fastRandom, 5)));
      break;
    case sPublishStory::kFirstOnTable:
      std::snprintf(key, sizeof key, "FRIENDS_FIRST_POST0%d",
                    static_cast<int>(DrawVariant(Jy::fastRandom, 2)));
      break;
    case sPublishStory::kFirstOnSuperScore:
      std::snprintf(key, sizeof key, "HALCYON_HERO_POST0%d",
                    static_cast<int>(DrawVariant(Jy::fastRandom, 2)));
      // This pattern takes only the name and the score.
      withTable = false;
      break;
    default:
      std::snprintf(key, sizeof key, "%s", "GENERAL_SCORE_POST01");
      break;
  }
  const Jy::Ucs2& pattern = TextOf(key);
  const Jy::PureUcs2& scoreText = score;
  Jy::Ucs2 preview;
  Jy::Ucs2 posted;
  if (withTable) {
    // Pattern arguments are name, score and then table; preview and posted differ only in the
    // name.
    preview.format(pattern, static_cast<const Jy::PureUcs2&>(player), scoreText,
                   static_cast<const Jy::PureUcs2&>(table));
    posted.format(pattern, static_cast<const Jy::PureUcs2&>(actor), scoreText,
                  static_cast<const Jy::PureUcs2&>(table));
  } else {
    preview.format(pattern, static_cast<const Jy::PureUcs2&>(player), scoreText);
    posted.format(pattern, static_cast<const Jy::PureUcs2&>(actor), scoreText);
  }
  mPreview = Jy::Ucs2(CutAtCharacter(preview, kStoryCapacity));
  mPosted = Jy::Ucs2(CutAtCharacter(posted, kStoryCapacity));
}

void cPublishToFBScreen::Deactivate(std::int32_t flags) {
  // The base only keeps the flags; the screen leaves with its own clip.
  cDelayedActivationScreen::Deactivate(flags);
  if (cGameGUIJYAnim* anim = mAnim.AsAnim()) {
    anim->ActivateClip(1);
    anim->SetPlaying(true);
  }
}

bool cPublishToFBScreen::OnDeactivate(float) {
  // The leave ends when the clip stops, or at once without an animation node.
  const cGameGUIJYAnim* anim = mAnim.AsAnim();
  return anim == nullptr || !anim->IsPlaying();
}

void cPublishToFBScreen::Deactivated() {
  // Reactivation keeps the callback, so a returning screen can still report its post.
  if (GetActivationFlags() != kReactivation) mFinished = FinishCallback();
  cDelayedActivationScreen::Deactivated();
}
