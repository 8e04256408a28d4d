-- array reads and writes, then string keys walked with pairs
local a = {}
for i = 1, 1000000 do a[i] = i end
local sum = 0
for r = 1, 6 do
  for i = 1, #a do sum = (sum + a[i]) % 1000000007 end
end
print(sum)
local h = {}
for i = 1, 200000 do h["key" .. i] = i end
local count, total = 0, 0
for k, v in pairs(h) do count = count + 1 total = (total + v) % 1000000007 end
print(count, total)
