setupTypeTable([
    "TablePyhicsDescriptor",
    "CameraManagerNG",
    "Camera",
    "BallTrackingCamera",
    "SimpleFixedCameraInterface",
    "BallCameraInterface",
    "DebugCamera",
    "SixaxisCamera",
    "PIP_Camera",
    "PIPConfig",
    "BallTracking",
    "StickBarrier",
])
bd = "T"
def build():
physics = obj(0, "Table.physics")
cm = obj(1, "Table.cm")
c0 = obj(2, "Table.c0")
c1 = obj(3, "Table.c1")
fix = obj(4, "Table.fix")
bci = obj(5, "Table.bci")
dbg = obj(6, "Table.dbg")
six = obj(7, "Table.six")
pip = obj(8, "Table.pip")
conf = obj(9, "Table.conf")
bt = obj(10, "Table.bt")
stuck = obj(11, "Table.stuck")
c0.index = 0
c1.index = 1
c1.MultiballCamera = True
cm.changeTimeout = 0.02
cm.ps3_specialView_Threshold = 0.03
cm.connect("cameraJustPressed", c1, "getMultiballCamera")
cm.connect("ps3_specialViewActivated", fix, "activate")
cm.connect("ps3_specialViewDeactivated", fix, "restore")
c1.connect("multiBallCamera", c1, "activate")
fix.disableChange = "False"
bt.Matrix = "{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}"
bt.avoid_reattach = False
cm.connect("enabled", bt, "detach_all")
cm.connect("laying", conf, "getConf")
cm.connect("standing", cm, "reInitializeCameras")
