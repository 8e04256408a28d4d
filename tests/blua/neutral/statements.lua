-- Every statement kind.
local a, b, c = 1, 2
local d
a, b = b, a
t = {}
t.x, t[1] = a, b
if a == b then
  c = 1
elseif a < b then
  c = 2
elseif a >= b then
  c = 3
else
  c = 4
end
while a < 10 do
  a = a + 1
  if a == 5 then break end
end
repeat
  b = b - 1
until b <= 0
for i = 1, 10 do
  c = c + i
end
for i = 10, 1, -2 do
  c = c - i
end
for k, v in pairs(t) do
  print(k, v)
end
for k in next, t do
  d = k
end
do
  local inner = a * b
  t.inner = inner
end
function t.f(x, y)
  return x + y, x - y
end
function t:m(x)
  self.value = x
end
local function fact(n)
  if n <= 1 then return 1 end
  return n * fact(n - 1)
end
t.y = fact(5) % 7
t.z = 10 / 5
t.s = "a" .. "b" .. a
t.len = #t
t.neg = -a
print(t.f(1, 2))
return a, b, c
