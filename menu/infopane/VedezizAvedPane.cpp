#include "menu/infopane/VedezizAvedPane.h"

#include <limits>

#include "content/LocalScores.h"
#include "content/VedezizAvedInfoHolder.h"
#include "gui/GUI.h"
#include "gui/RTIProperty.h"
#include "gui/graphics/GraphicsLib.h"
#include "jy/base/Fatal.h"
#include "menu/infopane/InfoPaneLayer.h"
#include "online/OnlinePlayer.h"
#include "shell/BufferedString.h"
#include "shell/CommonHelpers.h"

void EnsureVedezizAvedPaneLinked() {}

RTI_DEFINE_CLASS(cVedezizAvedPane)
void cVedezizAvedPane::InitClass(cClassRTIBase* rti, cVedezizAvedPane*) {
  RTI_ADD_PARENT(rti, cFriendScorePane);
  RTI_ADD_PARENT(rti, cInfoPane);
  RTI_ADD_PARENT(rti, cOrientedScreenHandler);
  RTI_ADD_PARENT(rti, GUI::cGUIScreenHandler);
  RTI_ADD_PROPERTY(rti, cVedezizAvedPane, "Icon", mIcon);
}

namespace {

Jy::Ucs2 Text(const char* key) {
  const GUI::cGUIParamHolder* holder = GUI::gGUI.GetParamHolder();
  return holder != nullptr ? Jy::Ucs2(holder->GetText(Jy::PureString(key))) : Jy::Ucs2();
}

BufferedUcs2 Score(std::int64_t score) {
  BufferedUcs2 text;
  getScoreString(score, text, std::numeric_limits<std::int64_t>::max());
  return text;
}

// The public value of a super score as the board holds it.
std::int64_t PublicValue(std::int64_t native) {
  cZaruvidSuperScore score;
  score.SetNativeValue(native);
  return score.GetPublicValue();
}

}  // namespace

cVedezizAvedPane::cVedezizAvedPane() {
  mSignInKey = Jy::String("KING_SIGN_IN");
  mOfflineKey = Jy::String("KING_OFFLINE");
}

void cVedezizAvedPane::OnInitialize(Jy::LoadRepository& repository) {
  mState = kStart;
  mType = 0;
  mCacheVersion = 0;
  cFriendScorePane::OnInitialize(repository);
}

void cVedezizAvedPane::OnPostInitialize() {
  SetupNodes();
  mDataValid = true;
  mLoading = true;
  mAvatarPending = false;
  mContextId = -1;
}

Jy::PureUcs2 cVedezizAvedPane::GetHeaderText() const {
  const_cast<cVedezizAvedPane*>(this)->mHeader = Text("VEDEZIZAVED_TITLE");
  return mHeader;
}

void cVedezizAvedPane::Reset() {
  mState = kStart;
  mType = 0;
  ResetAvatar();
}

std::int32_t cVedezizAvedPane::TypeOfKind(std::int32_t kind) {
  switch (kind) {
    case VedezizAvedInfoHolder::kUnknown:
      return kSignedOut;
    case VedezizAvedInfoHolder::kRequested:
      return -1;
    case VedezizAvedInfoHolder::kNoKing:
      return kNoKing;
    case VedezizAvedInfoHolder::kOnlyPlayer:
      return kAlone;
    case VedezizAvedInfoHolder::kOtherKing:
      return kOtherKing;
    case VedezizAvedInfoHolder::kPlayerKing:
      return kPlayerKing;
    default:
      // Parental control has no text of its own: shown as signed out.
      if (kind == VedezizAvedInfoHolder::kParentalControl) return kSignedOut;
      JY_FATAL("king pane: the king cache has a kind it never makes");
  }
}

void cVedezizAvedPane::TakeKing(std::int64_t ownScore) {
  const VedezizAvedInfoHolder* cache = VedezizAvedInfoHolder::Get();
  mId = cache->GetKingID();
  mName.set(cache->GetKingName().view());
  const std::uint64_t native = cache->GetKingScore();
  mScore = PublicValue(native > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())
                           ? std::numeric_limits<std::int64_t>::max()
                           : static_cast<std::int64_t>(native));
  mNeeded = mType == kPlayerKing ? 0 : NeededScore(mScore, ownScore);
}

void cVedezizAvedPane::ProcessPane(bool online, std::int32_t contextId, std::int32_t) {
  if (!online) mState = kOffline;
  if (contextId != mContextId) {
    mContextId = contextId;
    SetTableIcon(contextId);
  }
  VedezizAvedInfoHolder* cache = VedezizAvedInfoHolder::Get();
  switch (mState) {
    case kOffline:
      if (online)
        Reset();
      else
        SetType(kSignedOut, false);
      return;
    case kShowing:
      mLoading = false;
      CheckAvatar();
      if (cache->GetChangeCounter() == mCacheVersion) {
        cache->UpdateIfNeed(kMaxAge);
      } else if (!IsShown()) {
        Reset();
      } else {
        mState = kStart;
        ProcessPane(online, contextId, -1);
      }
      return;
    case kStart: {
      mDataValid = true;
      const std::int32_t kind = cache->GetKingState();
      if (kind == VedezizAvedInfoHolder::kRequested) {
        SetType(kLoading, false);
        return;
      }
      mCacheVersion = cache->GetChangeCounter();
      const std::int32_t type = TypeOfKind(kind);
      if (type == kOtherKing) {
        const FriendsLBInfoHolder::FriendLBNode* node = cache->GetNode().Get();
        if (node == nullptr || node->mData.Get() == nullptr) return;
        const FriendsLBInfoHolder::FriendLBData* data = node->mData.Get();
        const std::int32_t own = data->GetLocalIndex();
        const std::int64_t ownScore =
            own >= 0 && own < data->GetCount() ? PublicValue(data->GetEntry(own).score) : 0;
        mType = kOtherKing;
        TakeKing(ownScore);
        RequestAvatar();
      } else if (type == kPlayerKing) {
        mType = kPlayerKing;
        TakeKing(0);
        RequestAvatar();
      }
      SetType(static_cast<std::uint8_t>(type), false);
      mState = kWaitingToShow;
      return;
    }
    case kWaitingToShow:
      if (!IsShown()) return;
      if (cache->GetChangeCounter() == mCacheVersion) {
        mState = kShowing;
        SetType(mType, true);
      } else {
        mState = kStart;
      }
      return;
    default:
      return;
  }
}

void cVedezizAvedPane::Activate(std::int32_t mode) {
  ActivatePane(static_cast<std::uint32_t>(mode));
  SetType(mType, true);
}

void cVedezizAvedPane::Activated() {
  if (mIcon.length == 0) return;
  cGraphicsLib& library = GUI::gGUI.GetGraphicsLib();
  Jy::String name;
  name.format("%n%n", library.GetGraphicsPath(), mIcon);
  cGUIJYTexture* texture = library.GetPreloadedTextureByName(name);
  Jy::Texture* shown = texture != nullptr ? texture->texture() : nullptr;
  SetTableIcon(shown);
  if (mLayer != nullptr) mLayer->SetTableIcon(shown);
}

void cVedezizAvedPane::SetType(std::uint8_t type, bool force) {
  if (type == mType && !force) return;
  mType = type;
  if (!CanShowTexts()) return;
  switch (type) {
    case 0:
    case kLoading:
    case kAlone:
    case kNoKing: {
      const char* key = type == kAlone    ? "KING_NEEDS_FRIENDS"
                        : type == kNoKing ? "KING_NO_KING_YET"
                                          : "KING_LOAD";
      const Jy::Ucs2 center = Text(key);
      const Jy::PureUcs2 view = center;
      // Unlike the challenge, a loading king does not hold the carousel.
      ShowTexts(nullptr, nullptr, &view);
      HideAvatarBG(true);
      break;
    }
    case kOtherKing: {
      const BufferedUcs2 score = Score(mScore);
      const BufferedUcs2 needed = Score(mNeeded);
      Jy::Ucs2 top;
      top.format(Text("KING_NEED_SCORE_01"), mName.view(), Jy::PureUcs2(score));
      Jy::Ucs2 bottom;
      bottom.format(Text("KING_NEED_SCORE"), Jy::PureUcs2(needed));
      const Jy::PureUcs2 topView = top;
      const Jy::PureUcs2 bottomView = bottom;
      ShowTexts(&topView, &bottomView, nullptr);
      ShowAvatarBG();
      break;
    }
    case kPlayerKing: {
      const BufferedUcs2 score = Score(mScore);
      Jy::Ucs2 top;
      top.format(Text("KING_NEED_SCORE_02"), Jy::PureUcs2(score));
      const Jy::PureUcs2 topView = top;
      ShowTexts(&topView, nullptr, nullptr);
      if (mChampion.IsValid()) mChampion.Show();
      ShowAvatarBG();
      break;
    }
    case kSignedOut: {
      const Jy::Ucs2 center = OfflineText();
      const Jy::PureUcs2 view = center;
      ShowTexts(nullptr, nullptr, &view);
      HideAvatarBG(true);
      break;
    }
    default:
      break;
  }
}
