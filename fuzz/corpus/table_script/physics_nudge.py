setupTypeTable([
    "TablePyhicsDescriptor",
    "MaterialPhysicsDescriptor",
    "NudgeManager",
    "TiltBox",
    "Timer",
    "CameraManager",
    "StickBarrier",
])
bd = "T"
def build():
cm = obj(5, "Table.cm")
physics = obj(0, "Table.physics")
rubber = obj(1, "Table.rubber")
nm = obj(2, "Table.nm")
box = obj(3, "Table.box")
t = obj(4, "Table.t")
stuck = obj(6, "Table.stuck")
rubber.RestitutionCoefficient = 0.7
physics.Rubber = rubber
physics.PhysicsSlice = 0.004
physics.NSnappingIterations = 5
nm.tiltLimit = 2
t.processEnabled = True
t.setAlarmDelta = 0.05
nm.connect("tiltWarn", t, "cancel")
