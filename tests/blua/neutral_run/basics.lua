-- Runs alike under the reference interpreter: integers only, no inexact
-- division, no negative modulo.
local t = {}
for i = 1, 20 do t[i] = i * 3 % 7 end
table.sort(t)
print(table.concat(t, ","))
local s = 0
for i = 10, 1, -3 do s = s + i end
print(s)
local function f(a, b, ...) return select("#", ...), a, b end
print(f(1, 2, 3, 4, 5))
print(f(1))
local mt = {__index = function(t, k) return k .. "!" end, __add = function(a, b) return 99 end}
local o = setmetatable({}, mt)
print(o.x, o + 1, 1 + o)
local a, b, c = (function() return 1, 2, 3 end)()
print(a, b, c)
local q = {(function() return 1, 2, 3 end)(), (function() return 4, 5 end)()}
print(#q, q[1], q[2], q[3])
print(pcall(function() error("x") end))
local co = {}
for k, v in ipairs({"a", "b", "c"}) do co[#co + 1] = k .. v end
print(table.concat(co, " "))
local u = 0
local function inc() u = u + 1 return u end
inc() inc()
print(u, inc())
local str = ""
for i = 1, 5 do
  local j = i
  while j > 0 do
    j = j - 2
    if j == 1 then break end
  end
  str = str .. j
end
print(str)
repeat local z = 1 until z == 1
print(10 == 10 and "eq" or "ne")
print(nil and 1, false and 1, (nil and 1) or 2)
local none
print(none and 1, (none or nil) and 1)
