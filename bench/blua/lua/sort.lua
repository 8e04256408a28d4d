-- sorting 300k integers with a script comparator
local t = {}
local x = 12345
for i = 1, 300000 do
  x = (x * 1103 + 12345) % 1000003
  t[i] = x
end
table.sort(t, function(a, b) return a < b end)
local ok = true
for i = 2, #t do if t[i - 1] > t[i] then ok = false end end
print(ok, t[1], t[#t])
