-- and/or as values and as conditions; comparisons.
local a, b, c = f(), g(), h()
local x = a and b
local y = a or b
local z = a and b or c
local w = (a or b) and c
local n = not a
local eq = a == b
local ne = a ~= b
local lt = a < b
local ge = a >= b
if a and b then print(1) end
if a or b then print(2) end
if not (a and b) then print(3) end
if a == b or b ~= c and a < c then print(4) end
while a and not b do a = g() end
repeat b = h() until b or c
local s = x and "yes" or "no"
local k, m = nil and a, (nil and b) or c
if nil and a then print(5) end
print(x, y, z, w, n, eq, ne, lt, ge, s)
return a > b, a <= b
