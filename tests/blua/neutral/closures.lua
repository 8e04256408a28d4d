-- Closures made in loops, upvalues of upvalues.
local fns = {}
for i = 1, 3 do
  fns[i] = function() return i end
end
local j = 0
while j < 3 do
  j = j + 1
  local k = j
  fns[#fns + 1] = function() return k end
end
repeat
  local r = j
  fns[#fns + 1] = function() return r end
  j = j - 1
until r < 2
for _, name in ipairs({"a", "b"}) do
  local count = 0
  fns[name] = function()
    count = count + 1
    return function() return count, name end
  end
end
local function counter()
  local n = 0
  return function()
    n = n + 1
    return n
  end
end
local c1 = counter()
print(c1(), c1())
return fns
