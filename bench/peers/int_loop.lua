local n = tonumber(arg[1]) or 10000000
local x = 0
for i = 1, n do x = x + i end
print(x)
