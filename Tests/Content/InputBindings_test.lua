-- Lua functions bound to the player's actions and axes through the player controller's
-- InputComponent: they run in the frame after the key event, with the axis's value; a value
-- that is not a function is refused naming the parameter; an error in a bound function stops the
-- script that ticked the world, with its location.

test("bound functions run at the next frame with the axes' values", function()
  local world = umbrix.world
  local pc = world:playerController()
  local input = pc.InputComponent
  local calls = {}
  input:BindAction("Jump", "Pressed", function() calls[#calls + 1] = "jump" end)
  input:BindAction("Jump", "Released", function() calls[#calls + 1] = "jump ends" end)
  input:BindAxis("MoveForward", function(value) calls[#calls + 1] = string.format("forward %g", value) end)
  expect(input:GetNumActionBindings() == 2 and input:GetNumAxisBindings() == 1, "three bindings")

  pc:InputKey{Key = "SpaceBar", Event = "Pressed"}
  pc:InputKey{Key = "W", Event = "Pressed"}
  expect(#calls == 0, "nothing runs before the frame")
  world:tick(1 / 60)
  expect(table.concat(calls, ", ") == "jump, forward 1", table.concat(calls, ", "))

  calls = {}
  pc:InputKey{Key = "SpaceBar", Event = "Released"}
  pc:InputKey{Key = "S", Event = "Pressed"}
  world:tick(1 / 60)
  expect(table.concat(calls, ", ") == "jump ends, forward 0", "W and S cancel: " .. table.concat(calls, ", "))

  input:ClearBindings()
  calls = {}
  pc:InputKey{Key = "SpaceBar", Event = "Pressed"}
  world:tick(1 / 60)
  expect(#calls == 0, "cleared bindings run no more")
end)

test("a binding takes a function", function()
  local input = umbrix.world:playerController().InputComponent
  local ok, message = pcall(function() input:BindAction("Jump", "Pressed", 42) end)
  expect(not ok and message:find("parameter 3 'Function': expects a function, got number 42", 1, true), message)
  input:BindAction("Jump", "Pressed", nil)
  expect(input:GetNumActionBindings() == 0, "nil binds nothing")
end)

test("an error in a bound function stops the script that ticked", function()
  local world = umbrix.world
  local pc = world:playerController()
  pc.InputComponent:BindAction("Jump", "Pressed", function() error("the jump broke") end)
  pc:InputKey{Key = "SpaceBar", Event = "Pressed"}
  local ok, message = pcall(world.tick, world, 1 / 60)
  expect(not ok and message:find("InputBindings_test.lua:%d+: the jump broke"), message)
end)
