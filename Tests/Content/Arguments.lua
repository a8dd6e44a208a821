-- umbrix script FILE.lua [ARG...]: the arguments arrive in `arg` and as `...`.
local first, second = ...
assert(arg[1] == "alpha" and arg[2] == "--beta", tostring(arg[1]) .. " " .. tostring(arg[2]))
assert(first == "alpha" and second == "--beta")
assert(arg[0]:match("Arguments%.lua$"), arg[0])
