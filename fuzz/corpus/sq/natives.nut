obj.number = obj.number + 1
obj.add(5)
local t = obj.text + ":" + obj.number
if (obj.number > 10 && t.len() > 2) print(t)
return obj.missing
