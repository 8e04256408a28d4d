-- format, concat, gmatch and gsub
local parts = {}
for i = 1, 100000 do parts[#parts + 1] = string.format("%d:%s", i, "v" .. i % 97) end
local text = table.concat(parts, " ")
local n, total = 0, 0
for k, v in text:gmatch("(%d+):(v%d+)") do n = n + 1 total = (total + #v + k % 7) % 1000000 end
local replaced, count = text:gsub("v(%d)", "w%1")
local upper = 0
for i = 1, 3 do upper = upper + #(text:upper():gsub("V", "")) end
print(n, total, count, #replaced, upper)
