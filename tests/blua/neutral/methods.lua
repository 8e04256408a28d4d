-- Method calls, constructors and call forms.
local obj = {value = 1, list = {1, 2, 3; 4}, [10] = "ten"}
function obj:get() return self.value end
function obj:set(v) self.value = v return self end
obj:set(2):set(3)
local v = obj:get()
local s = ("x"):rep(3)
print(obj.list[2], obj[10], v, s)
print "plain"
print { 1, 2 }
local mixed = {1, 2, x = 3, [4] = 5, obj:get()}
local nested = {{1}, {2, {3}}, f = function() return obj end}
nested.f():set(4)
local t = setmetatable({}, {__index = obj})
return t:get(), mixed, nested
