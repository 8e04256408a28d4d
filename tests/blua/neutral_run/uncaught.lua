print("before")
local t = {}
print(#t)
error("fatal " .. #t)
