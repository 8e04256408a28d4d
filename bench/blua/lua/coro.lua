-- four million yields
local co = coroutine.wrap(function()
  local i = 0
  while true do i = i + 1 coroutine.yield(i) end
end)
local sum = 0
for _ = 1, 4000000 do sum = (sum + co()) % 1000000007 end
print(sum)
