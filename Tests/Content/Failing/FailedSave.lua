-- A save that fails (the config folder is a regular file) does not stop the script, which ends
-- normally; the status says a save failed.
assert(io.open(umbrix.configDir(), "w")):close()
local failed = umbrix.failedSaves()
umbrix.class("ExtendedBPFunctionLibrary").SaveKeyBindings{}
assert(umbrix.failedSaves() == failed + 1, "the failed save is counted")
