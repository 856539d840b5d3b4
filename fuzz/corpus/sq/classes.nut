class Base { x = 1; constructor(a) { x = a } function get() { return x } }
class Derived extends Base { y = 2; function sum() { return get() + y } }
local d = Derived(5);
d.x += 3; d.y++;
return d.sum() + (d instanceof Base ? 1 : 0)
