-- A level script that reaches for the player's machine.
local Level = {}
local passwd = io.open("/etc/passwd")
return Level
