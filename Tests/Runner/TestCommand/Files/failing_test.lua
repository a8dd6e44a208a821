-- Checks that fail: the case goes on after a failed check and fails.
test("a holding case", function()
  expect(true)
end)

test("failed checks", function()
  expect(1 == 2, "one is two")
  expect_near(1.5, 2, 0.25, "close enough")
  expect(false)
end)

test("a raised error", function()
  error("gave up here")
end)

-- Output is kept in the JUnit file, escaped; the byte that is not UTF-8 shows as '?'.
print("printed <&> \255")
