setupTypeTable([
    "Lamp",
    "Panel",
    "PanelX4",
])
bd = "Fuzz"
l1 = obj(0, "Table.l1")
l2 = obj(0, "Table.l2")
p1 = obj(1, "Table.p1")
p2 = obj(2, "Table.p2")
p1.lamp = l1
p1.steps = "1, 2, 3"
p2.order = "QUEUE"
p2.slot4 = 9
l1.connect("lit", l2, "light")
