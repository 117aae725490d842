-- One character appended at a time, as a report script builds a text.
local n = tonumber(arg[1]) or 100000
local s = ""
for i = 1, n do s = s .. "x" end
print(#s)
