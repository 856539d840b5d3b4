/*
 * Shows the king pane: the best super score among the player's friends, taken from the king cache.
 * ProcessPane is polled and runs a state machine. kStart reads the cache's kind, maps it to a
 * display type and, for a king, copies id, name and score and requests the avatar. kWaitingToShow
 * waits until the pane is shown. kShowing keeps the cache refreshed, and kOffline shows the
 * signed-out text. mCacheVersion records the cache's change counter at read time, and any later
 * change sends the pane back to kStart so no stale king stays on screen. SetType turns the chosen
 * type into a notice or two friend lines.
 */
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
  // Fills mIcon from data; an empty value means no icon override, and Activated then keeps the
  // default table icon.
  RTI_ADD_PROPERTY(rti, cVedezizAvedPane, "Icon", mIcon);
}

namespace {

// The public value of a super score held in the native form.
std::int64_t PublicValue(std::int64_t native) {
  // The native value is loaded first so that GetPublicValue converts from that form.
  cZaruvidSuperScore score;
  score.SetNativeValue(native);
  return score.GetPublicValue();
}

// The public value of a super score as the board holds it (the form a
// finished game posts and the rows show), saturated as they show it.
std::int64_t BoardValue(std::int64_t board) { return cZaruvidSuperScore(board).GetPublicValue(); }

}  // namespace

cVedezizAvedPane::cVedezizAvedPane() {
  mSignInKey = Jy::String("KING_SIGN_IN");
  mOfflineKey = Jy::String("KING_OFFLINE");
}

void cVedezizAvedPane::OnInitialize(Jy::LoadRepository& repository) {
  // State, type and cache version are reset before the base class initializes, so the first
  // ProcessPane starts by reading the cache.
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
  // -1 makes the first ProcessPane call set the table icon for whatever context it passes.
  mContextId = -1;
}

Jy::PureUcs2 cVedezizAvedPane::GetHeaderText() const {
  mHeader = Text(Jy::PureString("VEDEZIZAVED_TITLE"));
  return mHeader;
}

void cVedezizAvedPane::Reset() {
  mState = kStart;
  mType = 0;
  ResetAvatar();
}

std::int32_t cVedezizAvedPane::TypeOfKind(std::int32_t kind) {
  switch (kind) {
    // A kRequested kind never reaches here from ProcessPane, because kStart handles it before
    // mapping.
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
      // Any kind not matched here is fatal rather than shown as some default.
      JY_FATAL("king pane: the king cache has a kind it never makes");
  }
}

void cVedezizAvedPane::TakeKing(std::int64_t ownScore) {
  const VedezizAvedInfoHolder* cache = VedezizAvedInfoHolder::Get();
  // The caller must set mType before this call, because it decides whether mNeeded is computed.
  mId = cache->GetKingID();
  mName.set(cache->GetKingName().view());
  const std::uint64_t native = cache->GetKingScore();
  // The cache holds the score unsigned; a value above the int64 maximum is clamped to that maximum
  // before conversion instead of wrapping negative.
  mScore = PublicValue(native > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())
                           ? std::numeric_limits<std::int64_t>::max()
                           : static_cast<std::int64_t>(native));
  mNeeded = mType == kPlayerKing ? 0 : NeededScore(mScore, ownScore);
}

void cVedezizAvedPane::ProcessPane(bool online, std::int32_t contextId, std::int32_t) {
  // Going offline switches the state before the switch, so the same call already shows the
  // signed-out text.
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
      // With the cache unchanged, only a refresh is asked for once the data is older than kMaxAge.
      // If the cache changed while hidden, the pane resets and rereads on a later call. If it
      // changed while shown, it rereads at once by recursing one level, since kStart never
      // recurses.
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
      // While the cache is loading, the state stays kStart and no version is recorded, so each
      // call asks again until the data arrive.
      if (kind == VedezizAvedInfoHolder::kRequested) {
        SetType(kLoading, false);
        return;
      }
      mCacheVersion = cache->GetChangeCounter();
      const std::int32_t type = TypeOfKind(kind);
      if (type == kOtherKing) {
        const FriendsLBInfoHolder::FriendLBNode* node = cache->GetNode().Get();
        // With no friend data yet, the pane returns still in kStart without a type and retries on
        // the next call.
        if (node == nullptr || node->mData.Get() == nullptr) return;
        const FriendsLBInfoHolder::FriendLBData* data = node->mData.Get();
        const std::int32_t own = data->GetLocalIndex();
        // A local index outside the list, for example -1 when the player has no entry, counts the
        // player's own score as 0.
        const std::int64_t ownScore =
            own >= 0 && own < data->GetCount() ? BoardValue(data->GetEntry(own).score) : 0;
        mType = kOtherKing;
        TakeKing(ownScore);
        RequestAvatar();
      } else if (type == kPlayerKing) {
        mType = kPlayerKing;
        TakeKing(0);
        RequestAvatar();
      }
      // The type is drawn unforced, and kWaitingToShow redraws it forced once the pane is shown.
      SetType(static_cast<std::uint8_t>(type), false);
      mState = kWaitingToShow;
      return;
    }
    case kWaitingToShow:
      if (!IsShown()) return;
      // A cache change during the wait sends the pane back to kStart to read again instead of
      // showing old data.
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
  // Forced, because a newly activated pane must draw its texts even when the type did not change.
  SetType(mType, true);
}

void cVedezizAvedPane::Activated() {
  if (mIcon.length == 0) return;
  Jy::Texture* shown = InfoPaneParts::PreloadedTexture(mIcon);
  SetTableIcon(shown);
  if (mLayer != nullptr) mLayer->SetTableIcon(shown);
}

void cVedezizAvedPane::SetType(std::uint8_t type, bool force) {
  // mType is stored even when texts cannot be shown yet, so a later forced call draws the right
  // type.
  if (type == mType && !force) return;
  mType = type;
  if (!CanShowTexts()) return;
  // Unlike the challenge, a loading king does not hold the carousel.
  switch (type) {
    // 0 is the type after Reset, before any cache read, and shows the same loading notice as
    // kLoading.
    case 0:
    case kLoading:
      ShowNotice(Text(Jy::PureString("KING_LOAD")));
      break;
    case kAlone:
      ShowNotice(Text(Jy::PureString("KING_NEEDS_FRIENDS")));
      break;
    case kNoKing:
      ShowNotice(Text(Jy::PureString("KING_NO_KING_YET")));
      break;
    case kOtherKing: {
      // The top line names the king and the king's score; the bottom line gives the points the
      // player still needs.
      const BufferedUcs2 score = Score(mScore);
      const BufferedUcs2 needed = Score(mNeeded);
      Jy::Ucs2 top;
      top.format(Text(Jy::PureString("KING_NEED_SCORE_01")), mName.view(), Jy::PureUcs2(score));
      Jy::Ucs2 bottom;
      bottom.format(Text(Jy::PureString("KING_NEED_SCORE")), Jy::PureUcs2(needed));
      ShowFriend(&top, &bottom, false);
      break;
    }
    case kPlayerKing: {
      const BufferedUcs2 score = Score(mScore);
      Jy::Ucs2 top;
      top.format(Text(Jy::PureString("KING_NEED_SCORE_02")), Jy::PureUcs2(score));
      ShowFriend(&top, nullptr, true);
      break;
    }
    case kSignedOut:
      ShowNotice(OfflineText());
      break;
    default:
      break;
  }
}
