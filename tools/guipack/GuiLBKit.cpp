/*
 * Builds the leaderboard's models, the carousel slots' animation and the kit's painted textures,
 * and appends them as package entries through addLBKitFiles. The helpers in the unnamed namespace
 * add to a model's root: place adds an empty node, rect a touch rectangle, and move relocates a
 * quad by its index in the quadsModel list. The root, board and panel models are laid out from
 * shared constants such as kLBPanelY and kLBButtonX. One slot model is written per slot, each with
 * its own icon material, beside a single gui_lb_slot.jya.
 */
#include "tools/guipack/GuiLBKit.h"

#include <string>

#include "tools/guipack/GuiArt.h"
#include "tools/jym/JymWriter.h"
#include "tools/jyt/JytWriter.h"

namespace GuiPack {

namespace {

void place(JyTool::ModelFile& m, const std::string& name, float x, float y, float z) {
  JyTool::addChild(m.root, JyTool::Node{}, name).local = JyTool::translation(x, y, z);
}

// Node::rectangle takes height before width, so rect swaps its width and height when passing them
// on.
void rect(JyTool::ModelFile& m, const char* name, float width, float height, float x, float y, float z) {
  JyTool::addChild(m.root, JyTool::Node::rectangle(height, width), name).local = JyTool::translation(x, y, z);
}

// Quads made by quadsModel stand at the root; each is moved to its place.
void move(JyTool::ModelFile& m, std::size_t quad, float x, float y, float z) {
  m.root.children[quad].local = JyTool::translation(x, y, z);
}

// A model that only holds places still needs a mesh: a speck far behind.
JyTool::ModelFile placesModel(const char* root) {
  // The speck is 0.01 square and 5 units behind the root.
  JyTool::ModelFile m = quadsModel(root, {{"speck", "lb_speck", "gui_lb_back.jyt", 0.01f, 0.01f, -5.0f}});
  return m;
}

}  // namespace

JyTool::ModelFile lbRootModel() {
  // The board's window is drawn by the board's model placed on "quad", so
  // that it may stand below the strip while the clips move "quad" about
  // the screen's middle.
  JyTool::ModelFile m =
      quadsModel("lb_root", {{"quad", "lb_back", kLBBoardTexture.file, 0.01f, 0.01f, -0.5f}});
  addCamera(m, "Cam_GUI");
  // DashboardAt stands at (kLBButtonX, kLBButtonY); the board's FilterBtnAt takes the mirrored x.
  place(m, "DashboardAt", kLBButtonX, kLBButtonY, 0.5f);
  return m;
}

JyTool::ModelFile lbBoardModel() {
  JyTool::ModelFile m = quadsModel(
      "lb_board",
      {{"line", "lb_line", "gui_white.jyt", kLBPanelWidth, 0.04f, 0.1f},
       {"board", "lb_board", kLBBoardTexture.file, kLBBoardWidth, kLBBoardTop - kLBBoardBottom, -0.2f}});
  // The line sits 0.3 above the filter row; the board is centred between kLBBoardTop and
  // kLBBoardBottom and as high as their difference.
  move(m, 0, 0.0f, kLBFilterY + 0.3f, 0.1f);
  move(m, 1, 0.0f, (kLBBoardTop + kLBBoardBottom) / 2.0f, -0.2f);
  place(m, "TableSwitchAt", 0.0f, kLBSwitchY, 0.2f);
  rect(m, "CategoryArea", 5.0f, 0.45f, 0.0f, kLBCategoryY, 0.5f);
  place(m, "CategorySwitchAt", 0.0f, kLBPanelY, 0.6f);
  // The list places stand kLBPanelTravel either side of the middle one, all on the panel's row.
  place(m, "dummy_list_left", -kLBPanelTravel, kLBPanelY, 0.2f);
  place(m, "dummy_list", 0.0f, kLBPanelY, 0.2f);
  place(m, "dummy_list_right", kLBPanelTravel, kLBPanelY, 0.2f);
  rect(m, "ClipArea", kLBPanelWidth, kLBPanelHeight, 0.0f, kLBPanelY, 0.5f);
  // ClipArea and LBScrollArea are the same rectangle over the panel.
  rect(m, "LBScrollArea", kLBPanelWidth, kLBPanelHeight, 0.0f, kLBPanelY, 0.5f);
  // The category name's clip is a 0.5 band 2 above the panel's centre.
  rect(m, "CategoryNameClipArea", kLBPanelWidth, 0.5f, 0.0f, kLBPanelY + 2.0f, 0.5f);
  rect(m, "FilterArea", 5.0f, 0.4f, 0.0f, kLBFilterY, 0.5f);
  place(m, "FilterBtnAt", -kLBButtonX, kLBButtonY, 0.4f);
  place(m, "ArrowLeftAt", -kLBArrowX, kLBPanelY, 0.7f);
  place(m, "ArrowRightAt", kLBArrowX, kLBPanelY, 0.7f);
  // Up and down share the right arrow's x, 1.2 above and below the panel's centre.
  place(m, "ArrowUpAt", kLBArrowX, kLBPanelY + 1.2f, 0.7f);
  place(m, "ArrowDownAt", kLBArrowX, kLBPanelY - 1.2f, 0.7f);
  return m;
}

JyTool::ModelFile lbDialModel() {
  JyTool::ModelFile m = placesModel("lb_dial");
  rect(m, "Area", kLBPanelWidth, kLBPanelHeight, 0.0f, 0.0f, 0.0f);
  return m;
}

JyTool::ModelFile lbSwitchModel() {
  // The strip: the menus' painted panel behind the slots, a little larger
  // than the carousel's rectangle.
  JyTool::ModelFile m =
      quadsModel("lb_switch", {{"band", "lb_strip", kLBStripTexture, kLBStripWidth, kLBStripHeight, -0.1f}});
  rect(m, "Area", kLBSwitchWidth, kLBSwitchHeight, 0.0f, 0.0f, 0.0f);
  // Clip is 0.2 taller than Area, reaching 0.1 past it above and below.
  rect(m, "Clip", kLBSwitchWidth, kLBSwitchHeight + 0.2f, 0.0f, 0.0f, 0.0f);
  place(m, "IconsAt", 0.0f, 0.0f, 0.1f);
  return m;
}

JyTool::ModelFile lbSlotModel(int slot) {
  // Each slot's icon has a material of its own: the carousel fades each
  // icon at the strip's ends by its material, which a shared one would
  // give every slot at once (the last slot's fade cut every icon).
  const std::string material = "lb_slot_icon" + std::to_string(slot);
  JyTool::ModelFile m =
      quadsModel("lb_slot", {{"icon", material.c_str(), "gui_white.jyt", kLBSlotIcon, kLBSlotIcon, 0.0f},
                             {"frame", "lb_slot_frame", kFocusTexture, kLBSlotFrame, kLBSlotFrame, 0.05f}});
  rect(m, "Area", kLBSlotSize, kLBSlotSize, 0.0f, 0.0f, 0.1f);
  return m;
}

// Slot 2 gives "gui_lb_slot2.jym".
std::string lbSlotFile(int slot) { return "gui_lb_slot" + std::to_string(slot) + ".jym"; }

JyaWriter::Animation lbSlotAnimation() {
  JyaWriter::Animation a;
  // 40 frames at rate 30, split into four 10-frame clips.
  a.length = 40;
  a.rate = 30;
  // The ranges set what the frame's keys show: off at frame 0 and on from frame 10, so "default"
  // (0 to 9) starts with the glow hidden while "select", "focus_on" and "focus_off" (10 to 39)
  // fall after the on key.
  a.clips.push_back({"default", 0, 9});
  a.clips.push_back({"select", 10, 19});
  a.clips.push_back({"focus_on", 20, 29});
  a.clips.push_back({"focus_off", 30, 39});
  // The focus glow frames the selected table's icon, focused or not.
  a.nodes.push_back(
      JyaWriter::Node::byName(JyaWriter::categorySpace, "frame", 16, JyaWriter::listBool({{0, 0}, {10, 1}})));
  return a;
}

JyTool::ModelFile lbPanelModel() {
  JyTool::ModelFile m =
      quadsModel("lb_panel", {{"quad", "lb_panel", kLBPanelTexture.file, kLBPanelWidth, kLBPanelHeight, 0.0f},
                              {"overlay", "lb_overlay", "gui_lb_back.jyt", kLBRowWidth, 1.0f, 0.2f}});
  // The overlay is a band 1 high at y -1.5; ConnectAt below sits on its row.
  move(m, 1, 0.0f, -1.5f, 0.2f);
  rect(m, "Area", kLBPanelWidth, kLBPanelHeight, 0.0f, 0.0f, 0.05f);
  rect(m, "CategoryArea", kLBRowWidth, 0.4f, 0.0f, 2.0f, 0.1f);
  rect(m, "FilterArea", kLBRowWidth, 0.3f, 0.0f, -2.1f, 0.1f);
  rect(m, "EmptyArea", kLBRowWidth, 0.6f, 0.0f, 0.0f, 0.1f);
  // Row i stands at kLBFirstRowY - i x kLBRowStep; i = 0 is named "Row01At".
  for (int i = 0; i < kLBRows; ++i) {
    const std::string name = "Row0" + std::to_string(i + 1) + "At";
    place(m, name, 0.0f, kLBFirstRowY - kLBRowStep * static_cast<float>(i), 0.1f);
  }
  place(m, "ConnectAt", 1.8f, -1.5f, 0.3f);
  return m;
}

JyTool::ModelFile lbRowModel() {
  JyTool::ModelFile m =
      quadsModel("lb_row", {{"bg_on", "lb_row_on", kLBRowOnTexture.file, kLBRowWidth, kLBRowHeight, 0.0f},
                            {"bg_off", "lb_row_off", kLBRowTexture.file, kLBRowWidth, kLBRowHeight, 0.0f},
                            {"flag_f", "lb_flag_f", "gui_white.jyt", 0.3f, 0.3f, 0.05f},
                            {"flag_b", "lb_flag_b", "gui_white.jyt", 0.3f, 0.3f, 0.05f}});
  // The flags stand at x -1.7 and 0.3, 0.05 in front of the row's backgrounds.
  move(m, 2, -1.7f, 0.0f, 0.05f);
  move(m, 3, 0.3f, 0.0f, 0.05f);
  rect(m, "RankArea", 0.7f, 0.45f, -2.4f, 0.0f, 0.1f);
  rect(m, "NameArea", 2.2f, 0.45f, -0.8f, 0.0f, 0.1f);
  rect(m, "TeamArea", 1.1f, 0.45f, 1.0f, 0.0f, 0.1f);
  rect(m, "ScoreArea", 1.4f, 0.45f, 2.1f, 0.0f, 0.1f);
  return m;
}

void addLBKitFiles(std::vector<PackageFile>& files) {
  files.push_back({"gui_lb_root.jym", JyTool::writeModel(lbRootModel())});
  files.push_back({"gui_lb_board.jym", JyTool::writeModel(lbBoardModel())});
  files.push_back({"gui_lb_dial.jym", JyTool::writeModel(lbDialModel())});
  files.push_back({"gui_lb_switch.jym", JyTool::writeModel(lbSwitchModel())});
  // Slots run from 1 to kLBSlots, each named by lbSlotFile and built with its own material.
  for (int slot = 1; slot <= kLBSlots; ++slot)
    files.push_back({lbSlotFile(slot), JyTool::writeModel(lbSlotModel(slot))});
  files.push_back({"gui_lb_slot.jya", JyaWriter::write(lbSlotAnimation())});
  files.push_back({"gui_lb_panel.jym", JyTool::writeModel(lbPanelModel())});
  files.push_back({"gui_lb_row.jym", JyTool::writeModel(lbRowModel())});
  // kLBStripTexture is a bare file name, so its KitTexture is put together here with
  // kLBStripColour.
  files.push_back({kLBStripTexture, paintedTexture({kLBStripTexture, kLBStripColour}, ArtStyle::panel)});
  files.push_back({kLBBoardTexture.file, paintedTexture(kLBBoardTexture, ArtStyle::window)});
  files.push_back({kLBPanelTexture.file, paintedTexture(kLBPanelTexture, ArtStyle::panel)});
  // Both row textures take the row's width over its height as their aspect.
  files.push_back({kLBRowTexture.file, listRowTexture(kLBRowTexture, kLBRowWidth / kLBRowHeight)});
  files.push_back({kLBRowOnTexture.file, listRowTexture(kLBRowOnTexture, kLBRowWidth / kLBRowHeight)});
}

}  // namespace GuiPack
