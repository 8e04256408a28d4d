-- method calls through __index
local Point = {}
Point.__index = Point
function Point.new(x, y) return setmetatable({x = x, y = y}, Point) end
function Point:add(o) return Point.new(self.x + o.x, self.y + o.y) end
function Point:len2() return self.x * self.x + self.y * self.y end
local Counter = setmetatable({}, {__index = Point})
Counter.__index = Counter
function Counter.new() local c = Point.new(0, 0) c.n = 0 return setmetatable(c, Counter) end
function Counter:bump() self.n = self.n + 1 return self end
local p = Point.new(0, 0)
local step = Point.new(1, 2)
local c = Counter.new()
for i = 1, 1000000 do
  p = p:add(step)
  if p:len2() > 1000000 then p = Point.new(0, 0) end
  c:bump()
end
print(p.x, p.y, c.n, c:len2())
