-- traversal order, borders and sorting shared with the reference interpreter
local t = {}
for _, k in ipairs({"alpha", "beta", "gamma", "delta", "epsilon", "zeta", "eta", "theta"}) do t[k] = #k end
local order = {}
for k, v in pairs(t) do order[#order + 1] = k .. "=" .. v end
print(table.concat(order, " "))
local arr = {10, 20, 30, 40, 50}
for k, v in pairs(arr) do io.stdout:write(k, ":", v, " ") end
print()
local mixed = {1, 2, 3, x = "a", y = "b"}
for k, v in pairs(mixed) do io.stdout:write(tostring(k), "=", tostring(v), " ") end
print()
local b = {1, 2, 3, 4, 5, 6, 7, 8}
print(#b)
b[8] = nil
print(#b)
b[4] = nil
print(#b)
local c = {}
for i = 1, 10 do c[i] = i end
c[5] = nil
print(#c, table.getn(c), table.maxn(c))
local recs = {}
for i = 1, 20 do recs[i] = {key = i % 4, id = i} end
table.sort(recs, function(a, b) return a.key < b.key end)
for _, r in ipairs(recs) do io.stdout:write(r.key, "/", r.id, " ") end
print()
local nums = {5, 3, 8, 1, 9, 2, 7, 3, 5, 5}
table.sort(nums)
print(table.concat(nums, ","))
table.sort(nums, function(a, b) return a > b end)
print(table.concat(nums, ","))
local names = {"pear", "apple", "fig", "banana"}
table.sort(names)
print(table.concat(names, " "))
print(pcall(table.sort, {3, 2, 1, 4, 5}, function() return true end))
local q = {}
table.insert(q, "a") table.insert(q, 1, "b") table.insert(q, 2, "c")
print(table.concat(q, ","), table.remove(q), table.remove(q, 1), table.concat(q, ","))
print(unpack({1, 2, 3}))
print(unpack({1, 2, 3}, 2))
print(rawequal(t, t), rawget(t, "alpha"), next({}))
local s = 0
for i, v in ipairs({1, 2, nil, 4}) do s = s + v end
print(s)
local proxy = setmetatable({}, {__index = function(_, k) return k .. "!" end, __newindex = function(tt, k, v) rawset(tt, k, v * 2) end})
proxy.n = 21
print(proxy.n, proxy.other)
print(pcall(table.concat, {1, {}, 3}))
