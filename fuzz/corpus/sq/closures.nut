local counters = {}
function make(name) {
  local n = 0
  counters[name] <- function() { n += 1; return n }
}
make("a"); make("b")
local s = 0
for (local i = 0; i < 5; i++) { s += counters.a(); if (i == 3) break; else continue }
local j = 10; while (j > 0) { j -= 3 } do { j++ } while (j < 4)
return s * 100 + counters.b() + (0x10 << 2) % 7 + "x".tointeger() + 1.5e3.tointeger()
