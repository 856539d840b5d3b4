setupTypeTable([
    "Poke",
    "Timer",
    "ArraySTRING8",
    "ConstINT",
    "Cast_INT_STRING",
    "String",
    "CounterFilterINT",
    "Point2Str",
    "StateArrayINT4",
    "Probe",
])
bd = "DisplayTextsExample"
def build():
p = obj(0, "Table.p")
t = obj(1, "Table.t")
awards = obj(2, "Table.awards")
ball = obj(3, "Table.ball")
ballText = obj(4, "Table.ballText")
line = obj(5, "Table.line")
hits = obj(6, "Table.hits")
score = obj(7, "Table.score")
bonus = obj(8, "Table.bonus")
bonusText = obj(4, "Table.bonusText")
pr = obj(9, "Table.pr")
awards.Item0 = 'AWARD_1'
awards.Item1 = 'AWARD_2'
awards.Item2 = 'Bonus'
ball.Const = 2
ballText.formating = 'BALL_FMT'
hits.expression = "Every Occurrence (mod)"
hits.limit = 3
bonus.StateHolder = hits
bonus.Item0 = 100
bonus.Item1 = 2500
bonusText.formating = '%05d'
p.connect("void", ball, "get")
ball.connect("number", ballText, "cast")
ballText.connect("signal", line, "add")
line.connect("changed", pr, "string")
p.connect("int", hits, "input")
hits.connect("true", score, "point")
score.connect("str", pr, "string")
p.connect("float", t, "setAlarmDelta")
t.connect("alarm", awards, "get")
awards.connect("item", pr, "string")
awards.connect("noItem", pr, "void")
p.connect("bool", bonus, "get")
bonus.connect("item", bonusText, "cast")
bonusText.connect("signal", pr, "string")
