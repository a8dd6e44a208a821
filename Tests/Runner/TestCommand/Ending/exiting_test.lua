-- The process ends in the middle of the file: the cases before count, the file fails.
test("before the exit", function() expect(true) end)
test("exits", function() os.exit(3) end)
test("never runs", function() end)
