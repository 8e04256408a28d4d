-- Closures, assignments, metamethods and error messages that read alike
-- under the reference interpreter.
local function counter()
  local c = 0
  return function() c = c + 1 return c end, function() return c end
end
local inc, get = counter()
inc() inc() inc()
print(get())
local fs = {}
for i = 1, 3 do local j = i fs[i] = function() j = j + 10 return j end end
print(fs[1](), fs[1](), fs[2](), fs[3]())
local a, b, c = 1
print(a, b, c)
local x, y = 1, 2, 3
print(x, y)
local t = {}
t.a, t.b = 5, 6
t[1], t[2] = t.b, t.a
print(t[1], t[2])
local mt = {}
mt.__eq = function(p, q) return p.v == q.v end
mt.__lt = function(p, q) return p.v < q.v end
mt.__le = function(p, q) return p.v <= q.v end
mt.__concat = function(p, q) return "cat" end
mt.__call = function(self, n) return n + self.v end
mt.__unm = function(p) return "neg" end
mt.__len = function() return 5 end
local p, q = setmetatable({v = 1}, mt), setmetatable({v = 2}, mt)
print(p == q, p < q, p <= q, p > q, p >= q, p ~= q, p .. q, p(10), -p)
local r = setmetatable({v = 1}, mt)
print(p == r)
local n = 0
for k, v in next, {10, 20, 30, x = 1} do n = n + v end
print(n)
local s = "x" .. 1 .. 2 .. "y" .. -3
print(s, #s)
local ok, e = pcall(function() local z = nil; return z.field end)
print(ok, e)
local ok2, e2 = pcall(function() return 1 < "2" end)
print(ok2, e2)
print(pcall(function() return {} .. "x" end))
print(pcall(function() local t = setmetatable({}, {__index = function(t, k) return t[k] end}) return t.x end))
local big = {}
for i = 1, 300 do big[i] = i end
print(#big, select("#", 1, 2))
local w = 0
while true do w = w + 1 if w > 5 then break end end
print(w)
print(2^10, 12 / 3, -12 / 3, 10 % 3)
