setupTypeTable([
    "Poke",
    "Timer",
    "ConstINT",
    "Probe",
])
bd = "TimerExample"
def build():
p = obj(0, "Table.p")
t = obj(1, "Table.t")
c = obj(2, "Table.c")
pr = obj(3, "Table.pr")
c.Const = 42
p.connect("float", t, "setAlarmDelta")
t.connect("alarm", c, "get")
c.connect("number", pr, "int")
