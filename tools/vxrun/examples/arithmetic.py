setupTypeTable([
    "Poke",
    "ConstMathINT",
    "ConstMathFLOAT",
    "Probe",
])
bd = "ArithmeticExample"
def build():
p = obj(0, "Table.p")
q = obj(0, "Table.q")
m = obj(1, "Table.m")
f = obj(2, "Table.f")
pr = obj(3, "Table.pr")
m.const = 7
f.const = 2
p.connect("int", m, "inv_div")
q.connect("float", f, "log_const")
m.connect("output", pr, "int")
m.connect("divisionByZero", pr, "void")
f.connect("output", pr, "float")
f.connect("unknownOperation", pr, "void")
