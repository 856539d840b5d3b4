setupTypeTable([
    "Poke",
    "Interpolator",
    "InterpolatorNG",
    "Probe",
])
bd = "InterpolatorExample"
def build():
p = obj(0, "Table.p")
q = obj(0, "Table.q")
i = obj(1, "Table.i")
n = obj(2, "Table.n")
pi = obj(3, "Table.pi")
pn = obj(3, "Table.pn")
i.startingDeltaPerFrame = 0.1
n.Metric = "CircularCW"
n.range_max = 360
n.startingPosition = 350
n.startingDeltaPerFrame = 5
p.connect("float", i, "setGoal")
q.connect("float", n, "setGoal")
i.connect("position", pi, "float")
i.connect("goalReached", pi, "void")
n.connect("position", pn, "float")
n.connect("goalReached", pn, "void")
