-- A loop that catches the memory error of every try: the memory budget still ends it.
local n = 0
while true do
  n = n + 1
  pcall(function() local t = {} for i = 1, 1e9 do t[i] = i end end)
end
