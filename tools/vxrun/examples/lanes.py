setupTypeTable([
    "Poke",
    "BooleanField4",
    "ReplicatorVOID",
    "IntNumber",
    "SemiAutomaticCircularSwitchControllOverABooleanField",
    "CircularRandomSwitchINT4",
    "Probe",
])
bd = "LanesExample"
def build():
lane = obj(0, "Table.lane")
spin = obj(0, "Table.spin")
aw = obj(0, "Table.aw")
lanes = obj(1, "Table.lanes")
rep = obj(2, "Table.rep")
mult = obj(3, "Table.mult")
lit = obj(3, "Table.lit")
sw = obj(4, "Table.sw")
awards = obj(5, "Table.awards")
on = obj(6, "Table.on")
off = obj(6, "Table.off")
pm = obj(6, "Table.pm")
pl = obj(6, "Table.pl")
a1 = obj(6, "Table.a1")
a2 = obj(6, "Table.a2")
a3 = obj(6, "Table.a3")
a4 = obj(6, "Table.a4")
lane.connect("int", lanes, "setOn")
lane.connect("void", lanes, "shiftUp")
lanes.connect("turnOn", on, "int")
lanes.connect("turnOff", off, "int")
lanes.connect("allTurnedOn", rep, "input")
rep.connect("Signal1", mult, "inc1")
rep.connect("Signal2", lanes, "setAllOff")
mult.Number = 1
mult.connect("changed", pm, "int")
lit.Number = 0
sw.filed = lanes
sw.pointer = lit
sw.selectableValue = False
spin.connect("void", sw, "setNext")
sw.connect("pointerValue", pl, "int")
awards.minDistance = 1
aw.connect("int", awards, "input")
awards.connect("Signal1", a1, "int")
awards.connect("Signal2", a2, "int")
awards.connect("Signal3", a3, "int")
awards.connect("Signal4", a4, "int")
