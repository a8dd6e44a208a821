-- Never ends: stopped by --timeout.
test("loops", function()
  while true do end
end)
