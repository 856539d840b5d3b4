// The table camera: three modes placed from camera nodes of the table model
// (fixed, following one ball, following the device's tilt), each with a
// portrait and a landscape ("_su") set of nodes, smoothed towards its target
// every frame; and the picture-in-picture camera.

#include <cmath>
#include <cstdio>

#include "content/TableInfo.h"
#include "content/UserProfile.h"
#include "jy/base/Fatal.h"
#include "jy/scene/Camera.h"
#include "jy/scene/Space.h"
#include "shell/DisplayManager.h"
#include "table/Controller.h"
#include "table/Table.h"
#include "table/physics/PhysicsLog.h"

namespace {

using Jy::Fp::PerspectiveCamera;
using Jy::Fp::Space;

// Places the table camera from camera nodes in the table model. A set* call picks the mode and its
// nodes: fixed mode takes one camera pair, while the ball and tilt modes take a low and a high
// camera pair plus three marker nodes and blend between the two cameras. Each pair holds a
// portrait node and a landscape node, chosen by screen orientation. calculateCamera computes the
// target matrix, field of view and clip planes; placeCamera writes them directly, and preProcess
// eases towards them every frame. setPipCamera sets up the picture-in-picture camera.
constexpr const char ownClipPlanesTag[] = "useOwnClipPlanes";
constexpr std::int32_t ownClipPlanesTagLength = sizeof(ownClipPlanesTag) - 1;

// Null for a null node or for one that is not a perspective camera, so callers need to check only
// a single pointer.
PerspectiveCamera* asCamera(Space* node) {
  if (node == nullptr || !node->isInstanceOf(PerspectiveCamera::staticTypeInfo())) return nullptr;
  return static_cast<PerspectiveCamera*>(node);
}

float clamp(float v, float low, float high) { return v < low ? low : v > high ? high : v; }

// Twice the normalised 2-D cross product of two (a, b) pairs; 0 when either
// is shorter than 0.1.
bool tiltTurn(float ra, float rb, float ca, float cb, float& turn) {
  // Gives the sine of the signed angle from (ra, rb) to (ca, cb), in -1..1. It returns false,
  // leaving turn untouched, when either squared length is 0.01 or less. For example, (1, 0) to (0,
  // 1) gives 1, and (1, 0) to (0, -1) gives -1.
  const float r2 = ra * ra + rb * rb;
  const float c2 = ca * ca + cb * cb;
  if (r2 <= 0.01f || c2 <= 0.01f) return false;
  turn = (ra * cb - rb * ca) / (std::sqrt(r2) * std::sqrt(c2));
  return true;
}

}  // namespace

// True when the node's user text starts with the tag. The length check equals the tag's 16
// characters, so text with more after the tag also counts, and shorter text is rejected before the
// comparison reads it.
bool Table::usesOwnClipPlanes(const Space& node) {
  const Jy::PureString& text = node.userText;
  return text.length >= 16 &&
         Jy::PureString(text.data, ownClipPlanesTagLength) == Jy::PureString(ownClipPlanesTag);
}

// The custom viewport's orientation counts only from customViewportAppVersion on and only when the
// viewport is custom; otherwise the active controller node's orientation is used. calculateCamera
// treats 1 and 3 as landscape.
std::int32_t Table::screenOrientation() const {
  if (appVersion >= customViewportAppVersion && viewport.custom) return viewport.orientation;
  return controller.activeNode->orientation;
}

// Decodes the profile's packed layout code and returns its bits 12 and 13, so the result is 0 to
// 3, and 0 turns the picture-in-picture off.
std::int32_t Table::pipMode() const {
  TableHudLayout layout;
  layout.set(static_cast<unsigned short>(userProfile.tableHudLayout()));
  return layout.pipMode;
}

// Needs the pip flag and camera set by setPipCamera, a frame buffer, a nonzero pip mode and a game
// type of 0 or above 1.
bool Table::wouldRenderPip() const {
  return pictureInPicture && pictureInPictureCamera != nullptr && (gameType == 0 || gameType > 1) &&
         pipFrameBuffer != nullptr && pipMode() != 0;
}

// On failure the mode and cameras stay as they were. With immediate false, the placement snaps
// only when no camera has been placed yet; otherwise preProcess eases towards the new target.
bool Table::setFixedCameraMode(const Jy::PureString& name, bool immediate) {
  PerspectiveCamera* pair[2] = {};
  if (!findCameraPair(name, pair)) return false;
  cameraMode = cameraFixed;
  for (int i = 0; i < 2; ++i) {
    fixedCamera[i] = pair[i];
    fixedOwnClipPlanes[i] = usesOwnClipPlanes(*pair[i]);
  }
  placeCamera(immediate);
  return true;
}

// Fills pair[0] with the named portrait camera and pair[1] with the node named with a "_su" suffix
// added. A missing landscape node falls back to the portrait one, so both entries are non-null on
// success. A node that is not a perspective camera hands back what refuse returns.
bool Table::findCameraPair(const Jy::PureString& name, PerspectiveCamera* (&pair)[2]) {
  Space* node = requireNode(tableModel, name);
  if (node == nullptr) return false;
  pair[0] = asCamera(node);
  if (pair[0] == nullptr) return refuse("a camera node is not a perspective camera");
  Jy::String landscape;
  landscape.format("%n_su", name);
  pair[1] = asCamera(tableModel.findSpaceByName(landscape));
  if (pair[1] == nullptr) pair[1] = pair[0];
  return true;
}

// The first call always writes the placement. Later calls write it only when immediate is set, so
// mode changes otherwise blend in through preProcess.
void Table::placeCamera(bool immediate) {
  if (cameraPlaced && !immediate) return;
  calculateCamera(cameraMatrix, cameraFov, cameraNear, cameraFar);
  cameraPlaced = true;
}

// Looks up every node and both camera pairs before changing any member, so a failure leaves the
// previous set in use. Only the x of the centre node is kept. A pair's clip planes come from the
// nodes when either end asks for them.
bool Table::fillCameraSet(const Jy::PureString& centre, const Jy::PureString& low, const Jy::PureString& high,
                          const Jy::PureString& lowName, const Jy::PureString& highName) {
  Space* centreNode = requireNode(tableModel, centre);
  Space* lowNode = requireNode(tableModel, low);
  Space* highNode = requireNode(tableModel, high);
  if (centreNode == nullptr || lowNode == nullptr || highNode == nullptr) return false;
  PerspectiveCamera* lows[2] = {};
  PerspectiveCamera* highs[2] = {};
  if (!findCameraPair(lowName, lows) || !findCameraPair(highName, highs)) return false;
  centreX = centreNode->worldMatrix().translation().x;
  lowPosition = lowNode->worldMatrix().translation();
  highPosition = highNode->worldMatrix().translation();
  for (int i = 0; i < 2; ++i) {
    lowCamera[i] = lows[i];
    highCamera[i] = highs[i];
    ownClipPlanes[i] = usesOwnClipPlanes(*lows[i]) || usesOwnClipPlanes(*highs[i]);
  }
  return true;
}

bool Table::setSingleBallCameraMode(std::int32_t ball, const Jy::PureString& centre,
                                    const Jy::PureString& low, const Jy::PureString& high,
                                    const Jy::PureString& lowName, const Jy::PureString& highName,
                                    bool immediate) {
  // Balls may register later: an unknown one is reported and the camera
  // stays low until it exists.
  if (ball < 0 || ball >= physicsScene.balls.count) scriptBall(ball, "the ball camera");
  if (!fillCameraSet(centre, low, high, lowName, highName)) return false;
  cameraMode = cameraSingleBall;
  singleBallCameraBall = ball;
  placeCamera(immediate);
  return true;
}

bool Table::setSixaxisCameraMode(const Jy::PureString& centre, const Jy::PureString& low,
                                 const Jy::PureString& high, const Jy::PureString& lowName,
                                 const Jy::PureString& highName) {
  if (!fillCameraSet(centre, low, high, lowName, highName)) return false;
  cameraMode = cameraTilt;
  // The tilt at the moment of the switch becomes neutral, because turns are measured from it, so
  // the camera starts midway (t = 0.5) whatever the device's pose.
  referenceTilt = smoothedTilt;
  placeCamera(false);
  return true;
}

void Table::calculateCamera(Jy::Matrix_float& m, float& fov, float& nearZ, float& farZ) {
  nearZ = defaultNearClip;
  farZ = defaultFarClip;
  const std::int32_t orientation = screenOrientation();
  // Orientation 1 or 3 picks the landscape node of each pair; any other value picks the portrait
  // one.
  const int set = orientation == 1 || orientation == 3 ? 1 : 0;

  // Copies the fixed node's placement and horizontal field of view. Near and far keep their
  // defaults unless that node carries the clip-plane tag.
  if (cameraMode == cameraFixed) {
    const PerspectiveCamera& node = *fixedCamera[set];
    m = node.worldMatrix();
    fov = node.perspectiveFrustum.horizontalFov();
    if (fixedOwnClipPlanes[set]) {
      nearZ = node.perspectiveFrustum.nearZ();
      farZ = node.perspectiveFrustum.farZ();
    }
  } else if (cameraMode == cameraSingleBall || cameraMode == cameraTilt) {
    const Physics::Ball* ball = nullptr;
    float t = 0.0f;
    if (cameraMode == cameraSingleBall) {
      if (singleBallCameraBall >= 0 && singleBallCameraBall < physicsScene.balls.count)
        ball = physicsScene.balls[singleBallCameraBall];
      // t is where the ball lies in z between the low and the high marker. With low z 0, high z 10
      // and the ball at 4, t = 0.4. Equal marker z or a missing ball leaves t at 0, which is the
      // low camera.
      const float depth = highPosition.z - lowPosition.z;
      if (ball != nullptr && depth != 0.0f) t = (ball->position.z - lowPosition.z) / depth;
    } else {
      float turn = 0.0f;
      // A reference of length 0.1 or less in y and z cannot measure a turn, so the current tilt
      // becomes the reference.
      if (referenceTilt.y * referenceTilt.y + referenceTilt.z * referenceTilt.z <= 0.01f)
        referenceTilt = smoothedTilt;
      // t = 0.5 + 3 * turn, so a turn sine beyond ±1/6 passes an end and snaps to that end's
      // camera. For example, 0.2 gives t = 1.1.
      t = tiltTurn(referenceTilt.y, referenceTilt.z, smoothedTilt.y, smoothedTilt.z, turn)
              ? 0.5f + 3.0f * turn
              : 0.5f;
    }
    const PerspectiveCamera& a = *lowCamera[set];
    const PerspectiveCamera& b = *highCamera[set];
    const bool own = ownClipPlanes[set];
    float bound = 0.0f;
    // Outside 0..1 the end camera is used as it is, not extrapolated, and bound takes that end
    // marker's x.
    if (t < 0.0f || t > 1.0f) {
      const PerspectiveCamera& end = t < 0.0f ? a : b;
      m = end.worldMatrix();
      fov = end.perspectiveFrustum.horizontalFov();
      if (own) {
        nearZ = end.perspectiveFrustum.nearZ();
        farZ = end.perspectiveFrustum.farZ();
      }
      bound = t < 0.0f ? lowPosition.x : highPosition.x;
    } else {
      // Inside 0..1, the matrix, field of view, clip planes (when asked for) and the x bound all
      // blend with the same t. For example, fovs of 0.8 and 1.2 at t = 0.25 give 0.9.
      m.loadInterpolated_acute_noscale(a.worldMatrix(), b.worldMatrix(), t);
      const auto lerp = [t](float x, float y) { return x + t * (y - x); };
      fov = lerp(a.perspectiveFrustum.horizontalFov(), b.perspectiveFrustum.horizontalFov());
      if (own) {
        nearZ = lerp(a.perspectiveFrustum.nearZ(), b.perspectiveFrustum.nearZ());
        farZ = lerp(a.perspectiveFrustum.farZ(), b.perspectiveFrustum.farZ());
      }
      bound = lerp(lowPosition.x, highPosition.x);
    }
    // Slides the camera sideways (m[12] is the translation's x) by however far the ball passes the
    // range from bound to its mirror about centreX. With centreX 0 and bound -3 the range is
    // -3..3, and a ball at x = -5 moves the camera by -2.
    if (cameraMode == cameraSingleBall) {
      if (ball != nullptr) {
        const float x = ball->position.x;
        const float mirrored = 2.0f * centreX - bound;
        if (x < bound) {
          m.m[12] += x - bound;
        } else if (x > mirrored) {
          m.m[12] += x - mirrored;
        }
      }
    } else {
      // The sideways tilt uses the (z, x) pair. Its reference is checked and replaced the same
      // way, but on x and z.
      float turn = 0.0f;
      if (referenceTilt.x * referenceTilt.x + referenceTilt.z * referenceTilt.z <= 0.01f)
        referenceTilt = smoothedTilt;
      // s = 8 * turn, clamped to ±1, so a turn sine of 0.125 already shifts the camera by the full
      // bound, and a turn of 0.05 shifts it by 0.4 * bound.
      const float s = tiltTurn(referenceTilt.z, referenceTilt.x, smoothedTilt.z, smoothedTilt.x, turn)
                          ? 8.0f * turn
                          : 0.0f;
      m.m[12] += bound * clamp(s, -1.0f, 1.0f);
    }
  } else {
    // Having no mode is fatal. The message names the table by its info name, or by the graphics
    // directory when there is no info, cut to 160 characters so the sentence fits the 256-byte
    // buffer.
    const Jy::PureString table = info != nullptr ? static_cast<const Jy::PureString&>(info->name)
                                                 : static_cast<const Jy::PureString&>(graphicsDirectory);
    char reason[256];
    std::snprintf(reason, sizeof(reason),
                  "table \"%.*s\" has no camera mode: its script must choose one before the first frame",
                  static_cast<int>(table.length < 160 ? table.length : 160),
                  table.data != nullptr ? table.data : "");
    JY_FATAL(reason);
  }

  // narrow scales the tangent of the half angle by 0.5625 and doubles the arctangent back. For
  // example, 90° (half-angle tangent 1) becomes 2 * atan(0.5625), about 58.7°.
  const auto narrow = [](float angle) { return 2.0f * std::atan(0.5625f * std::tan(angle / 2.0f)); };
  if (appVersion >= customViewportAppVersion && viewport.custom) {
    fov = narrow(fov);
  } else if (set == 1) {
    fov = 2.0f * std::atan(16.0f / 9.0f * std::tan(fov * 4.0f / 3.0f / 2.0f));
    fov = narrow(fov);
  } else {
    fov = narrow(fov);
  }
}

bool Table::setPipCamera(const Jy::PureString& name) {
  Space* node = requireNode(tableModel, name);
  if (node == nullptr) return false;
  PerspectiveCamera* pip = asCamera(node);
  if (pip == nullptr) return refuse("the picture-in-picture node is not a perspective camera");
  pictureInPicture = true;
  pictureInPictureCamera = pip;
  // The pip camera keeps its own field of view and aspect but takes the main camera's near and far
  // planes. When the display height is known, it then takes its aspect from the display, keeping
  // the horizontal field.
  Jy::Fp::PerspectiveFrustum& frustum = pip->perspectiveFrustum;
  frustum.set(frustum.horizontalFov(), frustum.aspectRatio(), camera.perspectiveFrustum.nearZ(),
              camera.perspectiveFrustum.farZ());
  if (displayManager.mHeight > 0)
    pip->setAspectRatio_keepHorizontal(static_cast<float>(displayManager.mWidth) /
                                       static_cast<float>(displayManager.mHeight));
  return true;
}
