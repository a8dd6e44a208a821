-- Lists the machine's screen resolutions: the level says it offers none.
local Library = umbrix.class("ExtendedBPFunctionLibrary")
local Level = {}
function Level.start(level)
    local r = Library.GetScreenResolutions{IncludeRefreshRates = true}
    level.note(string.format("screen resolutions: %s, %d listed", tostring(r.ReturnValue), #r.Widths))
end
return Level
