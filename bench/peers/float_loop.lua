local n = tonumber(arg[1]) or 10000000
local f = 0.0
for i = 1, n do f = f * 1.0000001 + 0.5 end
print(f)
