-- A field of an object stands for a published property of a report object.
local n = tonumber(arg[1]) or 1000000
local label1 = { Tag = 0 }
for i = 1, n do label1.Tag = label1.Tag + 1 end
print(label1.Tag)
