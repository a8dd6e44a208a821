-- One of the processes of SharedConfigFolderTests: loads the user's settings and key bindings,
-- says it is ready, waits for the go, then changes one thing of its own and saves it.
-- umbrix script SharedFolderWorker.lua CHANGE ROUND READY_FILE GO_FILE
local change, round, readyFile, goFile = ...
round = tonumber(round)

local Library = umbrix.class("ExtendedBPFunctionLibrary")
local settings = umbrix.settings()
-- Both files are read now, before any other process of the round saves.
assert(Library.GetKeyBinding{Name = "Jump", IsAxis = false, Index = 0}.Found)

assert(io.open(readyFile, "w")):close()
while true do
  local go = io.open(goFile)
  if go then
    go:close()
    break
  end
end

local function rebind(action, keys)
  local found = Library.GetKeyBinding{Name = action, IsAxis = false, Index = 0}
  assert(found.Found, action)
  local binding = found.KeyData
  binding.Key = keys[round % #keys + 1]
  Library.RebindKey{KeyData = binding, Index = 0}
  Library.SaveKeyBindings{}
end

if change == "FieldOfView" then
  settings.FieldOfView = 60 + round
  settings:ApplySettings{}
elseif change == "bInvertYAxis" then
  settings.bInvertYAxis = round % 2 == 0
  settings:ApplySettings{}
elseif change == "Sensitivity" then
  settings.Sensitivity = 0.5 * (round + 1)
  settings:ApplySettings{}
elseif change == "Crouch" then
  rebind("Crouch", {"C", "V"})
elseif change == "Jump" then
  rebind("Jump", {"J", "K"})
else
  error("unknown change " .. tostring(change))
end
assert(umbrix.failedSaves() == 0, "a save failed")
