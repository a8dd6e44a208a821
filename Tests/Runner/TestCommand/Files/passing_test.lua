-- Every check holds.
test("expect and expect_near hold", function()
  expect(umbrix.world:time() == 0, "a fresh world")
  expect_near(0.1 + 0.2, 0.3, 1e-9)
end)

test("each case gets a fresh world", function()
  umbrix.world:tick(1 / 60)
  expect(umbrix.world:time() > 0)
end)
