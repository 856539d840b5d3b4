setupTypeTable([
    "OperatorMenu",
    "GUIMenu",
    "ReplicatorFocus",
    "GUIItemFolder",
    "GUIFolderElement",
    "GUIEntry",
    "GUIMessage",
    "GUIQuestion",
    "GUISoundTester",
    "GUIDotmatrixAnimTester",
    "GUIFlasherTester",
    "GUILightTester",
    "CaseFOCUSX8",
    "VersionCheckerNG_Focus",
    "Cast_Focus_VOID",
    "GUIDebugGate",
    "Flash",
    "Light",
])
bd = "T"
def build():
om = obj(0, "Table.om")
top = obj(1, "Table.top")
rep = obj(2, "Table.rep")
folder = obj(3, "Table.folder")
frep = obj(2, "Table.frep")
i1 = obj(4, "Table.i1")
i2 = obj(4, "Table.i2")
hello = obj(5, "Table.hello")
msg = obj(6, "Table.msg")
ask = obj(5, "Table.ask")
q = obj(7, "Table.q")
snd = obj(8, "Table.snd")
anim = obj(9, "Table.anim")
fl = obj(10, "Table.fl")
lt = obj(11, "Table.lt")
sel = obj(12, "Table.sel")
chk = obj(13, "Table.chk")
cast = obj(14, "Table.cast")
gate = obj(15, "Table.gate")
fx = obj(16, "Table.fx")
lamp = obj(17, "Table.lamp")
om.connect("Childs", top, "parent")
om.connect("needAnExit", om, "end")
top.connect("Childs", rep, "input")
top.default = 9
rep.connect("Signal1", folder, "parent")
rep.connect("Signal2", hello, "parent")
rep.connect("Signal3", ask, "parent")
rep.connect("Signal4", sel, "input")
rep.connect("Signal5", chk, "getPlatform")
rep.connect("Signal6", gate, "focus")
sel.connect("Signal1", snd, "parent")
chk.connect("iphone_jx", anim, "parent")
chk.connect("ipad_jx", anim, "parent")
rep.connect("Signal7", fl, "parent")
rep.connect("Signal8", lt, "parent")
rep.connect("Signal9", cast, "cast")
folder.connect("Childs", frep, "input")
frep.connect("Signal1", i1, "parent")
frep.connect("Signal2", i2, "parent")
hello.connect("activated", msg, "setFocus")
ask.connect("activated", q, "setFocus")
q.connect("True", om, "end")
msg.Line1 = "hello"
msg.MaxTime = 0.05
lt.prg0 = fx
lt.flasher = True
lamp.isFlasher = True
