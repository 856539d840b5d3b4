setupTypeTable([
    "TablePyhicsDescriptor",
    "StickBarrier",
    "Sensor",
    "FloatNumber",
    "VXControllerInterface",
    "OwnedControllerInterface",
    "ResourceOwner",
    "TableNudgeInterface",
    "Timer",
    "CameraManager",
])
bd = "T"
def build():
physics = obj(0, "Table.physics")
stick = obj(1, "Table.stick")
aura = obj(2, "Table.aura")
limit = obj(3, "Table.limit")
ci = obj(4, "Table.ci")
oci = obj(5, "Table.oci")
mode = obj(6, "Table.mode")
push = obj(7, "Table.push")
t = obj(8, "Table.t")
cams = obj(9, "Table.cams")
stick.Aura = aura
stick.LegalSensor_1 = aura
stick.stickTimeOut = 0.05
limit.Number = 0.5
ci.pressureLimit = limit
ci.processEnabled = True
oci.pressureLimit = limit
oci.Owner = mode
oci.AutoOn = True
aura.processEnabled = True
ci.connect("leftJustPressed", push, "nudge")
ci.connect("launchDetected", mode, "activate")
oci.connect("leftJustReleased", t, "cancel")
aura.connect("nothingInside", ci, "disableProcess")
