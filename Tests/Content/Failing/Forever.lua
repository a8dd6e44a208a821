-- Runs until Ctrl-C.
io.stdout:write("looping\n")
io.stdout:flush()
while true do end
