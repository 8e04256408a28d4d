-- binary trees: many short-lived tables
local function make(d)
  if d == 0 then return {} end
  d = d - 1
  return {make(d), make(d)}
end
local function check(t)
  if not t[1] then return 1 end
  return 1 + check(t[1]) + check(t[2])
end
local maxdepth = 13
local long = make(maxdepth)
local total = 0
for d = 4, maxdepth, 2 do
  local iters = 1
  for _ = 1, maxdepth - d + 4 do iters = iters * 2 end
  for _ = 1, iters do total = total + check(make(d)) end
end
print(total, check(long))
