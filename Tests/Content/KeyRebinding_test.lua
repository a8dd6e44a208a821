-- Rebinding a key and saving the bindings: the player controller's own input object sees the
-- new key at once, the old key no longer triggers the action, and the user's Input.ini in the
-- config folder holds the change. Run with a config folder of its own (umbrix test gives every file one).

test("a rebound and saved key reaches every player input", function()
  local Library = umbrix.class("ExtendedBPFunctionLibrary")
  local world = umbrix.world
  local player = world:playerController()

  local function actions(input)
    input.Event = input.Event or "Pressed"
    local result = player:InputKey(input).Actions
    table.sort(result)
    return table.concat(result, ",")
  end
  local function expectActions(input, wanted)
    local got = actions(input)
    assert(got == wanted, input.Key .. " " .. input.Event .. ": expected '" .. wanted .. "', got '" .. got .. "'")
  end

  local inputFile = umbrix.configDir() .. "/Input.ini"
  assert(io.open(inputFile) == nil, "the test starts with no user input file: " .. inputFile)

  -- The shipped bindings. Modifiers match exactly, except a modifier key's own.
  expectActions({Key = "SpaceBar"}, "Jump")
  expectActions({Key = "SpaceBar", LeftShift = true}, "")
  expectActions({Key = "LeftShift", LeftShift = true}, "Run")
  expectActions({Key = "LeftControl"}, "Crouch")
  expectActions({Key = "J"}, "")
  -- Releases end the same actions; the other events trigger none.
  expectActions({Key = "SpaceBar", Event = "Released"}, "Jump")
  expectActions({Key = "SpaceBar", Event = "IE_Pressed"}, "Jump")
  for _, event in ipairs({"Repeat", "DoubleClick", "Axis"}) do
    expectActions({Key = "SpaceBar", Event = event}, "")
  end
  local ok, message = pcall(player.InputKey, player, {Key = "SpaceBar", Event = "Pushed"})
  assert(not ok and message:find("'Pushed' is not an entry of enum 'EInputEvent'"), message)

  -- Jump moves from the space bar to Shift+J.
  local found = Library.GetKeyBinding{Name = "Jump", IsAxis = false, Index = 0}
  assert(found.Found and found.KeyData.Key == "SpaceBar")
  local binding = found.KeyData
  binding.Key = "J"
  binding.bShift = true
  Library.RebindKey{KeyData = binding, Index = 0}
  Library.SaveKeyBindings{}

  expectActions({Key = "J", LeftShift = true}, "Jump")
  expectActions({Key = "J", RightShift = true}, "Jump")
  expectActions({Key = "J"}, "")
  expectActions({Key = "SpaceBar"}, "")
  -- The second Jump binding is untouched.
  expectActions({Key = "Gamepad_FaceButton_Bottom"}, "Jump")

  -- A player controller made later starts with the new bindings too.
  local later = umbrix.newWorld():playerController()
  assert(later ~= player)
  player = later
  expectActions({Key = "J", LeftShift = true}, "Jump")

  -- The user's file holds the whole list, the rebound mapping in its place.
  local file = assert(io.open(inputFile))
  local text = file:read("a")
  file:close()
  assert(text:find('+ActionMappings=(ActionName="Jump",Key=J,bShift=True,bCtrl=False,bAlt=False,bCmd=False)', 1, true),
         "Input.ini holds the new binding:\n" .. text)
  assert(not text:find("Key=SpaceBar", 1, true), "the old binding is gone from the list:\n" .. text)
end)
