setupTypeTable([
    "TablePyhicsDescriptor",
    "Challenge",
    "ChallengeTask",
    "IntNumber",
    "OnlineConfig",
    "MetricEvent",
    "MetricEventNG",
    "Upgrade",
    "UpgradeProgress",
    "ExternalSlot",
    "ExternalSignal",
    "UserPropertyInt",
    "CameraManager",
    "StickBarrier",
])
bd = "T"
def build():
cm = obj(12, "Table.cm")
physics = obj(0, "Table.physics")
ch = obj(1, "Table.ch")
task = obj(2, "Table.task")
n = obj(3, "Table.n")
cfg = obj(4, "Table.cfg")
me = obj(5, "Table.me")
ng = obj(6, "Table.ng")
up = obj(7, "Table.up")
prog = obj(8, "Table.prog")
slot = obj(9, "Table.slot")
sig = obj(10, "Table.sig")
prop = obj(11, "Table.prop")
stuck = obj(13, "Table.stuck")
ch.Timeout = 0.05
task.Parent = ch
task.Counter = n
task.Count = 2
task.BonusTime = 0.01
n.Number = 0
cfg.TitleParameter = "TableBonus"
me.Name = "ramp"
ng.EventName = "Tilt"
ng.Parameter1 = "a"
up.UpgradeType = "BumperScoreMultiplier"
prog.UpgradeType = "BallSaveMultiplier"
prop.PropertyName = "plays"
prop.DefaultValue = 4294967301
task.connect("Activated", task, "Progress")
cfg.connect("Undefined", task, "Activate")
sig.connect("Int", prog, "Inc")
