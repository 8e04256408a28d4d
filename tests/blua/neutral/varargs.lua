-- Varargs in the main chunk and in functions.
local first, second = ...
local all = {...}
local n = select("#", ...)
local function pack(...)
  return {n = select("#", ...), ...}
end
local function pass(f, ...)
  return f(...)
end
local function firstOf(...)
  local x = ...
  return x
end
print(first, second, all, n)
print(pack(1, 2, 3), pass(print, 1), firstOf(4, 5))
return ...
