// Drawing one table: the detail switch, the camera, the three displays, the
// stretch node, the picture-in-picture view, the main view with its floating
// 3-D scores and the trophy on top; and what the HUD asks about the
// dot-matrix display.

#include <cstring>

#include "content/UserProfile.h"
#include "dmd/DotMatrixDisplay.h"
#include "jy/render/FrameBuffer.h"
#include "jy/render/Graphics.h"
#include "jy/render/GraphicsContext.h"
#include "jy/render/Material.h"
#include "jy/scene/Camera.h"
#include "jy/scene/EffectMaterial.h"
#include "jy/scene/Frustum.h"
#include "jy/scene/GeneralMesh.h"
#include "jy/scene/Renderable.h"
#include "jy/scene/Space.h"
#include "shell/DisplayManager.h"
#include "table/Ball.h"
#include "table/Bigyo.h"
#include "table/Table.h"
#include "table/physics/PhysicsLog.h"

namespace {

// What the main scene is drawn with.
constexpr std::uint32_t sceneDrawCode = 0x10;
// Bits for graphics.clear; render ORs both to clear colour and depth together, once before the
// picture-in-picture pass and once before the main pass.
constexpr std::uint32_t clearColour = 1u;
constexpr std::uint32_t clearDepth = 2u;

// Every surface of the renderable at the world matrix, with the graphics'
// camera, outside any scene. Glyphs are too small to be worth culling.
void drawRenderable(Jy::Graphics& graphics, const Jy::Fp::Renderable& renderable,
                    const Jy::Matrix_float& world) {
  // m[0] holds the world matrix, m[1] holds view × world and m[2] holds projection × view × world;
  // all three are laid end to end in the 48 floats each surface receives.
  Jy::Matrix_float m[3];
  m[0] = world;
  Jy::multiply(&m[1], &graphics.viewMatrix(), &m[0]);
  Jy::multiply(&m[2], &graphics.projectionMatrix(), &m[1]);
  const auto visibility = static_cast<std::uint32_t>(Jy::Fp::boundInside);
  float matrices[48];
  std::memcpy(matrices, m, sizeof m);
  Jy::GraphicsContext& context = graphics.context();
  for (std::int32_t i = 0; i < renderable.nSurfaces(); ++i) {
    const Jy::Fp::RenderableSurface& surface = renderable.surface(i);
    const Jy::Material* material = surface.material();
    if (material == nullptr) continue;
    // begin reports the material's pass count. Each pass is bracketed by beginPass and endPass,
    // and end gets the same count back.
    const std::int32_t passes = material->begin(context, 0);
    for (std::int32_t k = 0; k < passes; ++k) {
      Jy::PassParameters_* parameters = material->beginPass(context, k);
      surface.render(graphics, parameters, matrices,
                     Jy::passArgument(static_cast<std::uint32_t>(k), visibility));
      material->endPass(context, k);
    }
    material->end(context, passes);
  }
}

// Only the profile's layout code is unpacked; the safe frame stays at zero, so a caller that fits
// sizes must fill it in, as GetDMSize does.
TableHudLayout profileLayout() {
  TableHudLayout layout;
  layout.set(static_cast<unsigned short>(userProfile.tableHudLayout()));
  return layout;
}

// The display's current texture as the material's lit dots; a material
// without the sampler shows nothing of it.
void showDisplay(const DotMatrixDisplay& display, Jy::EffectMaterial& material) {
  // The sampler is looked up by name on every call; a negative index means the material lacks it
  // and is left untouched.
  const std::int32_t index =
      material.findParameterIndexByName(Jy::PureString(DotMatrixDisplay::kSamplerName));
  if (index >= 0) material.setParameterValue(index, &display.currentTexture());
}

// Returns the first perspective camera in the model's space order, or null when the model has
// none.
Jy::Fp::PerspectiveCamera* firstCamera(Jy::Fp::Model& model) {
  for (Jy::Fp::Space* node : model.spaces) {
    if (node->isInstanceOf(Jy::Fp::PerspectiveCamera::staticTypeInfo()))
      return static_cast<Jy::Fp::PerspectiveCamera*>(node);
  }
  return nullptr;
}

}  // namespace

// A custom viewport is left alone, and nothing happens while the display has no height; otherwise
// the viewport returns to its default definition and keeps only the orientation passed in.
void Table::fitViewportToDisplay(std::int32_t orientation) {
  if (viewport.custom || displayManager.mHeight <= 0) return;
  viewport = sViewportDefinition();
  viewport.orientation = orientation;
}

void Table::prerender() {
  if (displayManager.mGraphicsContext == nullptr) return;
  mainScene.updateOn(*displayManager.mGraphicsContext);
  trophyScene.updateOn(*displayManager.mGraphicsContext);
}

void Table::placeMainCamera() {
  Jy::Fp::PerspectiveFrustum& frustum = camera.perspectiveFrustum;
  // The aspect is taken only when the viewport has a positive one; otherwise the frustum keeps its
  // last aspect. The vertical angle is applied before set, which rebuilds the frustum from the
  // horizontal angle read back, the aspect, cameraNear and cameraFar.
  if (viewport.aspect > 0.0f) frustum.setAspectRatio(viewport.aspect);
  frustum.setVerticalFov(cameraFov);
  frustum.set(frustum.horizontalFov(), frustum.aspectRatio(), cameraNear, cameraFar);
  camera.localMatrix = cameraMatrix;
  camera.setDirty(Jy::Fp::Space::dirtyTransform);
}

void Table::setMainView(Jy::Graphics& graphics) {
  graphics.setViewport(viewport.x, viewport.y, viewport.width, viewport.height);
  graphics.setCamera(camera);
  // Records projection × view and the window rectangle the graphics settled on, and counts each
  // call in renders.
  Jy::multiply(&drawnView.viewProjection, &graphics.projectionMatrix(), &graphics.viewMatrix());
  const Jy::Graphics::Viewport window = graphics.windowViewport();
  drawnView.x = window.x;
  drawnView.y = window.y;
  drawnView.width = window.width;
  drawnView.height = window.height;
  ++drawnView.renders;
}

void Table::showMainView() {
  if (displayManager.mGraphics == nullptr) return;
  placeMainCamera();
  setMainView(*displayManager.mGraphics);
}

void Table::render(TableRenderTarget) {
  if (displayManager.mGraphics == nullptr || displayManager.mGraphicsContext == nullptr) return;
  Jy::Graphics& graphics = *displayManager.mGraphics;
  Jy::GraphicsContext& context = *displayManager.mGraphicsContext;

  // The detail switch runs only when detailLevel is not 2: low-detail nodes go off and high-detail
  // nodes go on, and later frames skip it.
  if (detailLevel != 2) {
    for (Jy::Fp::Space* node : lowDetailNodes) node->renderEnabled = false;
    for (Jy::Fp::Space* node : highDetailNodes) node->renderEnabled = true;
    detailLevel = 2;
  }

  placeMainCamera();
  Jy::Fp::PerspectiveFrustum& frustum = camera.perspectiveFrustum;

  // The height check keeps the trophy camera's aspect from dividing by zero; for example, 1280 ×
  // 720 gives 1.778.
  if (displayManager.mHeight > 0) {
    if (Jy::Fp::PerspectiveCamera* trophyCamera = firstCamera(trophyModel))
      trophyCamera->perspectiveFrustum.setAspectRatio(static_cast<float>(displayManager.mWidth) /
                                                      static_cast<float>(displayManager.mHeight));
  }

  // Without a palette the displays keep their last texture. Every display reads the same present
  // buffer, and any display with a material has its new texture bound.
  if (const DotMatrixPalette* palette = dotMatrixDevice.palette()) {
    for (std::int32_t i = 0; i < displayCount; ++i) {
      displays[i]->refresh(dotMatrixDevice.presentBuffer(), *palette);
      if (displayMaterials[i] != nullptr) showDisplay(*displays[i], *displayMaterials[i]);
    }
  }

  // The node is placed 1.0001 near-plane distances along minus the camera's z axis. Its x and y
  // axes are scaled by 20·d over projection m[0] and m[5], which is 20 times the view's half-width
  // and half-height at that depth, with the sign of d. For example, near 0.5 and m[0] 1.5 give d =
  // -0.50005 and an x scale of about -6.667.
  if (stretchNode != nullptr && stretchNode->isInstanceOf(Jy::Fp::Transformable::staticTypeInfo())) {
    Jy::Matrix_float m = camera.worldMatrix();
    Jy::Matrix_float projection;
    frustum.load_openGl(projection);
    const float d = -1.0001f * frustum.nearZ();
    for (int j = 0; j < 3; ++j) {
      m.m[12 + j] += d * m.m[8 + j];
      m.m[j] *= 20.0f * d / projection.m[0];
      m.m[4 + j] *= 20.0f * d / projection.m[5];
    }
    static_cast<Jy::Fp::Transformable*>(stretchNode)->setWorldMatrix(m);
  }

  // The trophy root returns to its base matrix every frame and is marked dirty so that its world
  // matrix follows.
  if (Jy::Fp::Space* root = trophyModel.root;
      root != nullptr && root->isInstanceOf(Jy::Fp::Transformable::staticTypeInfo())) {
    root->setDirty(Jy::Fp::Space::dirtyTransform);
    static_cast<Jy::Fp::Transformable*>(root)->localMatrix = trophyBaseMatrix;
  }

  Jy::RenderFlags sceneFlags;
  sceneFlags.drawCode = sceneDrawCode;
  // This pass draws the main scene through the picture camera into its own buffer, cleared to
  // opaque black, and is skipped under a custom viewport. It leaves the viewport, the graphics
  // camera and explicitCamera changed.
  if (wouldRenderPip() && !viewport.custom) {
    context.setFrameBuffer(*pipFrameBuffer);
    graphics.setClearColor(Jy::ColorRgba4u8{0, 0, 0, 255});
    graphics.clear(clearColour | clearDepth);
    // The layout's fixed 854 x 480 view is the same 16:9 picture: drawn at
    // the buffer's size, so that the buffer holds all of it.
    graphics.setViewport(0, 0, pipBufferWidth, pipBufferHeight);
    graphics.setCamera(*pictureInPictureCamera);
    mainScene.explicitCamera = pictureInPictureCamera;
    mainScene.render(graphics, sceneFlags);
  }

  // setMainView restores the viewport and camera, and explicitCamera goes back to the table camera
  // before the scene draws. Scores come after the scene with the same camera, and the trophy scene
  // comes last with default flags.
  displayManager.setMainFrameBuffer();
  graphics.clear(clearColour | clearDepth);
  setMainView(graphics);
  mainScene.explicitCamera = &camera;
  mainScene.render(graphics, sceneFlags);
  renderScores();
  trophyScene.explicitCamera = nullptr;
  trophyScene.render(graphics, Jy::RenderFlags{});
}

// Over the first quarter of age the scale follows a quartic in o = 4·age. Its coefficients sum to
// 1, so it meets the flat 1 at age 0.25. It overshoots on the way: age 0.125 gives o = 0.5 and s ≈
// 2.2.
float Table::bigScoreScale(float age) {
  float s = 1.0f;
  if (age < 0.25f) {
    const float o = 4.0f * age;
    s = (((-9.063612f * o + 34.273418f) * o - 42.356f) * o + 18.146194f) * o;
  }
  return s;
}

// Digits map to meshes 0 to 9 and '.' maps to 10. ',' uses mesh 12 when the table has one, and
// otherwise the '.' glyph. Slot 11 is not a glyph; its width is the spacing.
std::int32_t Table::scoreGlyph(char c) const {
  if (c >= '0' && c <= '9') return c - '0';
  if (c == '.') return 10;
  if (c == ',') return digitMeshes[12] != nullptr ? 12 : 10;
  return -1;
}

// Sums the glyph widths with one gap between neighbours, and starting at minus a gap cancels the
// first. For example, "1.5" gives w1 + w10 + w5 + 2 gaps.
float Table::scoreWidth(const char* text, std::int32_t length) const {
  const float gap = digitWidths[11];
  float width = -gap;
  for (std::int32_t i = 0; i < length; ++i) {
    const std::int32_t glyph = scoreGlyph(text[i]);
    if (glyph >= 0) width += gap + digitWidths[glyph];
  }
  return width;
}

void Table::renderScores() {
  if (displayManager.mGraphics == nullptr) return;
  Jy::Graphics& graphics = *displayManager.mGraphics;
  // The glyphs copy the camera's orientation, so they face it; they are laid out along its right
  // axis and lifted along its up axis.
  const Jy::Matrix_float& view = graphics.cameraMatrix();
  const Jy::Vector3_float right = view.axisX();
  const Jy::Vector3_float up = view.axisY();
  const float gap = digitWidths[11];
  for (const Score3dNode& score : scores) {
    const float a = score.age;
    const float rise = score.big ? 0.2f : 0.125f;
    float s = score.big ? bigScoreScale(a) : 1.0f;
    // In the last sixth of life the scale fades linearly: (1 - a)·6 is 1 at a = 0.83333 and 0 at a
    // = 1.
    if (a > 0.83333f) s *= (1.0f - a) * 6.0f;
    // x starts at minus half the width, so the text is centred on its position; because x is
    // multiplied by s when placed, the centring holds while the scale changes.
    float x = -scoreWidth(score.text, score.length) / 2.0f;
    const Jy::Tuple3_float lift = up * (a * rise);
    Jy::Matrix_float glyphMatrix = view;
    for (int j = 0; j < 3; ++j) {
      glyphMatrix.m[j] *= s;
      glyphMatrix.m[4 + j] *= s;
      glyphMatrix.m[8 + j] *= s;
    }
    for (std::int32_t i = 0; i < score.length; ++i) {
      const Jy::Tuple3_float at = score.position + lift + right * (s * x);
      glyphMatrix.m[12] = at.x;
      glyphMatrix.m[13] = at.y;
      glyphMatrix.m[14] = at.z;
      const std::int32_t glyph = scoreGlyph(score.text[i]);
      // Unknown characters neither draw nor advance, matching scoreWidth; a known glyph without a
      // mesh still takes up its width.
      if (glyph < 0) continue;
      if (digitMeshes[glyph] != nullptr) drawRenderable(graphics, *digitMeshes[glyph], glyphMatrix);
      x += gap + digitWidths[glyph];
    }
  }
}

void Table::addScore3d(const Jy::PureString& text, bool big, const Jy::Matrix_float& at) {
  Score3dNode& score = scores.add();
  // The score board's texts stay far below the node's room; a longer one is
  // cut.
  score.length = text.length < maxScoreLength ? text.length : maxScoreLength;
  // Only the bytes are copied, with no terminator; length alone marks where the text ends.
  if (score.length > 0) std::memcpy(score.text, text.data, static_cast<std::size_t>(score.length));
  score.position = at.translation();
  score.age = 0.0f;
  score.big = big;
}

void Table::addScore3d(const Jy::PureString& text, bool big, const Ball& ball) {
  // A ball that is outside the physics scene or has no node gives no position, so the score is
  // dropped and the problem is logged.
  if (physicsScene.ballIndex(&ball) < 0 || ball.ballNode == nullptr) {
    JY_LOG(Physics::log_physics, Jy::logError, "a score names a ball the table does not have; ignored");
    return;
  }
  addScore3d(text, big, ball.ballNode->worldMatrix());
}

void Table::setDotMatrixMaterial(signed char display, Jy::EffectMaterial* material) {
  // Display numbers are 1-based, with 1 to displayCount mapping to slots 0 to displayCount - 1.
  // Out-of-range numbers and null materials are ignored without a log.
  if (display < 1 || display > displayCount || material == nullptr) return;
  // A script's material without the display's sampler cannot show it.
  if (material->findParameterIndexByName(Jy::PureString(DotMatrixDisplay::kSamplerName)) < 0) {
    JY_LOG(Physics::log_physics, Jy::logError, "display material \"%n\" has no \"%n\"; ignored",
           material->name, DotMatrixDisplay::kSamplerName);
    return;
  }
  displayMaterials[display - 1] = material;
  showDisplay(*displays[display - 1], *material);
}

std::int32_t Table::GetDMSize() const {
  TableHudLayout layout = profileLayout();
  std::int32_t size = layout.dmSize;
  // An active operator menu's size wins; otherwise a hidden display caps class 3 at 2. A size
  // outside 1 to 3, such as 0 for none, is returned without fitting.
  if (operatorMenuMode != operatorMenuNone) {
    size = operatorMenuDisplaySize;
  } else if (!dotMatrixVisible && size > 2) {
    size = 2;
  }
  if (size < 1 || size > 3) return size;
  // No larger than the screen has room for beside the HUD's icons.
  layout.safeFrameX = static_cast<float>(userProfile.safeframeX());
  layout.safeFrameY = static_cast<float>(userProfile.safeframeY());
  layout.dmPosition = GetDMPos();
  // The open operator menu that forces a size but no place shows the
  // display in the middle, out of the icons' row.
  const bool menuShown = operatorMenuMode == operatorMenuOpen || operatorMenuMode == operatorMenuInitials;
  if (menuShown && operatorMenuDisplayPosition < 0) layout.dmPosition = TableHudLayout::centredPosition;
  layout.dmSize = size;
  return layout.fittedSize(true);
}

std::int32_t Table::GetDMPos() const {
  if (operatorMenuMode != operatorMenuNone && operatorMenuDisplayPosition >= 0)
    return operatorMenuDisplayPosition;
  return profileLayout().dmPosition;
}

void Table::playAchievementAnimation(std::int32_t trophy) {
  // Only one trophy plays at a time, and an index outside trophyNodes does nothing. Every trophy
  // is hidden, only the chosen one is shown, and its animation starts at time 0.
  if (activeTrophy >= 0 || trophy < 0 || trophy >= trophyNodes.count) return;
  activeTrophy = trophy;
  for (Jy::Fp::Space* node : trophyNodes) node->setVisible(false);
  trophyNodes[trophy]->setVisible(true);
  trophyIterator.setToAndApply(0.0f);
  if (screenHooks != nullptr) screenHooks->playTrophySound();
}

void Table::setCompetitionNotify(const Jy::ConstUcs2& top, const Jy::ConstUcs2& bottom) {
  if (screenHooks == nullptr) return;
  Jy::Ucs2 text;
  text.format(Jy::PureString("%n\n%n"), top, bottom);
  screenHooks->setNotify(text);
}

void Table::add(Bigyo& gadget) {
  // The gadget's position in gadgets decides where its section falls in saveState and readState.
  gadget.owner = this;
  gadgets.add(&gadget);
}
