local t = { a = 1, ["b"] = "two", function f(x) { return x * this.a } }
t.c <- t.f(3)
delete t.a
local keys = ("c" in t) && !("a" in t)
::g <- @"verbatim ""quoted""
line" + '\n' + typeof t + t.len() + (-7 / 2) + (-7 % 2) + (1 <=> 2) + 'a'
return keys ? g : null
