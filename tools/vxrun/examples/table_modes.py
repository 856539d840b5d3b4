setupTypeTable([
    "Poke",
    "TaskManager",
    "TaskPausable",
    "Task",
    "ResourceOwner",
    "DelayerVOID",
    "ReplicatorVOID",
    "FarSendVOID",
    "FarReceiverVOID",
    "DelayedCallINT",
    "Probe",
])
bd = "TableModesExample"
def build():
hurry = obj(0, "Table.hurry")
multi = obj(0, "Table.multi")
hit = obj(0, "Table.hit")
tm = obj(1, "Table.tm")
hu = obj(2, "Table.hu")
mb = obj(3, "Table.mb")
own = obj(4, "Table.own")
dly = obj(5, "Table.dly")
rs = obj(6, "Table.rs")
rp = obj(6, "Table.rp")
rc = obj(6, "Table.rc")
rst = obj(6, "Table.rst")
fs = obj(7, "Table.fs")
fr1 = obj(8, "Table.fr1")
fr2 = obj(8, "Table.fr2")
dc = obj(9, "Table.dc")
started = obj(10, "Table.started")
paused = obj(10, "Table.paused")
resumed = obj(10, "Table.resumed")
multiball = obj(10, "Table.multiball")
lamp = obj(10, "Table.lamp")
over = obj(10, "Table.over")
hits = obj(10, "Table.hits")
hu.TaskManager = tm
hu.priority = 10
mb.TaskManager = tm
mb.priority = 20
dly.Owner = own
dly.timeout = 1
dly.PauseMode = "Pause"
fr1.Sender = fs
fr2.Sender = fs
hurry.connect("void", hu, "Start")
multi.connect("void", mb, "Start")
multi.connect("bool", mb, "Stop")
hit.connect("int", dc, "call")
hu.connect("Started", rs, "input")
rs.connect("Signal1", started, "void")
rs.connect("Signal2", own, "activate")
rs.connect("Signal3", dly, "input")
hu.connect("Pause", rp, "input")
rp.connect("Signal1", paused, "void")
rp.connect("Signal2", dly, "pause")
hu.connect("Continue", rc, "input")
rc.connect("Signal1", resumed, "void")
rc.connect("Signal2", dly, "cont")
mb.connect("Started", multiball, "void")
dly.connect("output", fs, "Send")
fr1.connect("Receive", lamp, "void")
fr2.connect("Receive", hu, "Stop")
hu.connect("Stopped", rst, "input")
rst.connect("Signal1", over, "void")
rst.connect("Signal2", own, "deactivate")
dc.connect("delayedCall", hits, "int")
