setupTypeTable([
    "TablePyhicsDescriptor",
    "Sensor",
    "ResourceOwner",
    "SensorInterface",
    "Ramp",
    "Bits2Balls",
    "BallSelector",
    "Spinner",
    "SpinnerInterface",
    "SpinnerInterfaceNG",
    "Chain",
    "ChainNG",
])
bd = "T"
def build():
physics = obj(0, "Table.physics")
head = obj(1, "Table.head")
mode = obj(2, "Table.mode")
li = obj(3, "Table.li")
ramp = obj(4, "Table.ramp")
bits = obj(5, "Table.bits")
sel = obj(6, "Table.sel")
sp = obj(7, "Table.sp")
si = obj(8, "Table.si")
ng = obj(9, "Table.ng")
ch = obj(10, "Table.ch")
chng = obj(11, "Table.chng")
li.sensor = head
li.Owner = mode
li.AutoOn = True
ramp.head = head
ramp.tail = head
ramp.Owner = mode
ramp.AutoOn = True
ramp.threshold = 2.5
sp.SpringAngle_3 = 0.2
sp.SpringStrength_3 = 4.0
si.Resource = sp
si.Owner = mode
ng.Resource = sp
ng.Owner = mode
ng.AutoOn = True
ng.SpringEnable_3 = True
ch.Links = 4
ch.Geometry = "G"
chng.Geometry = "G"
head.processEnabled = True
head.connect("entered", mode, "activate")
li.connect("insideBits", bits, "bits")
bits.connect("first", ch, "SelectLink")
bits.connect("balls", ng, "enableSpring")
ramp.connect("hitWithBall", ch, "AttachBall")
ng.connect("TurnAround", si, "setOn")
