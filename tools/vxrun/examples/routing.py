setupTypeTable([
    "Poke",
    "Collector",
    "IntNumber",
    "StateCaseINT3",
    "CaseINT4",
    "SwitchINT2",
    "StateDiverterINT2",
    "ReporterINT",
    "ReportBoxINT",
    "Probe",
])
bd = "RoutingExample"
def build():
a = obj(0, "Table.a")
b = obj(0, "Table.b")
ev = obj(0, "Table.ev")
col = obj(1, "Table.col")
n = obj(2, "Table.n")
sc = obj(3, "Table.sc")
cs = obj(4, "Table.cs")
sw = obj(5, "Table.sw")
dv = obj(6, "Table.dv")
r1 = obj(7, "Table.r1")
r2 = obj(7, "Table.r2")
r3 = obj(7, "Table.r3")
box = obj(8, "Table.box")
pr = obj(9, "Table.pr")
a.connect("void", col, "Select_01")
b.connect("void", col, "Select_02")
col.connect("Output", n, "set")
sc.StateHolder = n
ev.connect("int", sc, "input")
sc.connect("Signal0", cs, "input")
sc.connect("Signal1", sw, "input")
sc.connect("Signal2", dv, "input")
cs.connect("Signal1", r1, "report")
sw.Value = 1
sw.limit_1 = 0
sw.limit_2 = 5
sw.connect("Signal1", r2, "report")
dv.StateHolder = n
dv.limit_1 = 2
dv.connect("Signal1", r3, "report")
dv.connect("Else", pr, "int")
r1.ReportBox = box
r2.ReportBox = box
r3.ReportBox = box
box.connect("Report", pr, "int")
