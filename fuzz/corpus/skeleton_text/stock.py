setupTypeTable([
    "Timer",
    "ConstINT",
    "StateGetter",
    "NumberBaseINT",
    "Stopper",
    "Lamp",
])
bd = "FuzzStock"
t = obj(0, "Table.t")
c = obj(1, "Table.c")
g = obj(2, "Table.g")
n = obj(3, "Table.n")
s = obj(4, "Table.s")
l = obj(5, "Table.l")
t.Callbacks = "{ s , l , None }"
t.processEnabled = True
c.Const = 42
g.stateHolder = n
t.connect("alarm", c, "get")
c.connect("number", l, "light")
l.connect("lit", g, "getState")
