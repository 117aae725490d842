local n = tonumber(arg[1]) or 1000000
local total = 0
for i = 1, n do
  local s = tostring(i)
  total = total + #s
end
print(total)
