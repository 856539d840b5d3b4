setupTypeTable([
    "TablePyhicsDescriptor",
    "DotMatrixHandler",
    "TableSettingsInterface",
    "DefaultHighScoreTable",
    "HighScoreInterface",
    "LegalStateChecker",
    "AchievementAndTrophyBox",
    "VersionCheckerNG",
    "VersionCheckerNG_INT",
    "VersionChceker_OnlyForVudEvivova",
    "ControlMethod",
    "DEBUG_Stick_Interface",
    "CameraManager",
    "StickBarrier",
])
bd = "T"
def build():
physics = obj(0, "Table.physics")
dmd = obj(1, "Table.dmd")
settings = obj(2, "Table.settings")
defaults = obj(3, "Table.defaults")
hs = obj(4, "Table.hs")
legal = obj(5, "Table.legal")
box = obj(6, "Table.box")
check = obj(7, "Table.check")
checkInt = obj(8, "Table.checkInt")
vud = obj(9, "Table.vud")
method = obj(10, "Table.method")
sticks = obj(11, "Table.sticks")
cm = obj(12, "Table.cm")
stuck = obj(13, "Table.stuck")
dmd.last_size = 9
dmd.last_pos = -5
defaults.Entry_3 = "ABC 1000000"
box.index = 40
sticks.processEnabled = True
settings.Initial = "WXYZ"
settings.Score = 1500000
sticks.connect("rightThumbStickX", settings, "setBallCollisionNudgeLimit")
sticks.connect("leftThumbStickX", dmd, "On")
sticks.connect("leftThumbStickY", hs, "getNumOfHighScores")
hs.connect("numOfHighScores", hs, "evaluateHighScore")
hs.connect("inputInitial", settings, "AddLocalHighScore")
hs.connect("notHighScore", box, "earned")
sticks.connect("rightThumbStickY", legal, "getAvailabilityStatus")
legal.connect("availailityStatus", settings, "setDotmatrixLocalisation")
sticks.connect("rightThumbStickY", settings, "getDotmatrixLanguage")
settings.connect("lang_ENG", check, "getPlatform")
check.connect("iphone_jx", vud, "getPlatform")
check.connect("ipad_jx", method, "getFreeViewControlMethod")
method.connect("Other_FreeViewControlMethod", dmd, "DMD_size_Small")
vud.connect("Platform_Iphone", settings, "resetLocalHighScores")
