setupTypeTable([
    "Poke",
    "ReplicatorVOID",
    "IntRangedNumber",
    "VariableTesterINT_VOID",
    "ConstINT",
    "VariableInterfaceInt",
    "IntNumber",
    "Probe",
])
bd = "ThreeHitsExample"
def build():
p = obj(0, "Table.p")
hit = obj(1, "Table.hit")
hits = obj(2, "Table.hits")
third = obj(3, "Table.third")
bonus = obj(4, "Table.bonus")
award = obj(5, "Table.award")
score = obj(6, "Table.score")
pr = obj(7, "Table.pr")
hits.Max = 3
hits.Number = 0
third.Number = hits
third.limit = 3
bonus.Const = 5000
award.Number = score
score.Number = 0
p.connect("void", hit, "input")
hit.connect("Signal1", hits, "inc1")
hit.connect("Signal2", third, "test")
third.connect("equals", bonus, "get")
bonus.connect("number", award, "add")
award.connect("changed", pr, "int")
