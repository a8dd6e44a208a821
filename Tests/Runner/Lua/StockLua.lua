-- Runs a table of chunks and prints what each gives (its values, or its error), in a form that
-- does not depend on addresses: `lua5.4 StockLua.lua` and `umbrix script StockLua.lua` must
-- print the same (the embedded Lua behaves as the stock interpreter). Chunks that hand
-- functions or threads back print their type only.

local function show(v)
    local t = type(v)
    if t == "string" then
        return string.format("%q", v)
    elseif t == "number" then
        return math.type(v) .. " " .. string.format("%.17g", v)
    elseif t == "boolean" or t == "nil" then
        return tostring(v)
    end
    return t
end

local function line(...)
    local parts = table.pack(...)
    for i = 1, parts.n do
        parts[i] = show(parts[i])
    end
    return table.concat(parts, ", ", 1, parts.n)
end

local out = {}
local function say(...)
    out[#out + 1] = line(...)
end

-- Each chunk may call say(...) and returns values; it runs under pcall.
local chunks = {}
local function chunk(name, source)
    chunks[#chunks + 1] = {name = name, source = source}
end

-- To-be-closed variables in coroutines.
chunk("tbc error in a wrapped coroutine's death", [[
    local f = coroutine.wrap(function()
        local x <close> = setmetatable({}, {__close = function() error("in close", 0) end})
        error("original", 0)
    end)
    return pcall(f)
]])
chunk("tbc closed by coroutine.close", [[
    local log = {}
    local co = coroutine.create(function()
        local a <close> = setmetatable({}, {__close = function(_, e) log[#log + 1] = "a " .. tostring(e) end})
        local b <close> = setmetatable({}, {__close = function(_, e) log[#log + 1] = "b " .. tostring(e) end})
        coroutine.yield(1)
    end)
    say(coroutine.resume(co))
    say(coroutine.close(co))
    say(coroutine.status(co))
    return table.concat(log, "; ")
]])
chunk("tbc error under coroutine.close", [[
    local co = coroutine.create(function()
        local a <close> = setmetatable({}, {__close = function() error("close failed", 0) end})
        coroutine.yield()
    end)
    coroutine.resume(co)
    return coroutine.close(co)
]])
chunk("tbc error after a resumed error", [[
    local co = coroutine.create(function()
        local a <close> = setmetatable({}, {__close = function(_, e) error("closing " .. tostring(e), 0) end})
        error("body", 0)
    end)
    say(coroutine.resume(co))
    return coroutine.close(co)
]])
chunk("tbc with a non-closable value", [[
    return pcall(load("local x <close> = 42"))
]])
chunk("coroutine.close of a running coroutine", [[
    local co
    co = coroutine.create(function() return coroutine.close(co) end)
    return coroutine.resume(co)
]])
chunk("coroutine.close of a dead and a fresh one", [[
    local co = coroutine.create(function() return 1 end)
    say(coroutine.close(co))
    coroutine.resume(co)
    say(coroutine.close(co))
    return pcall(coroutine.close, 1)
]])
chunk("coroutine status, running, isyieldable", [[
    local main, ismain = coroutine.running()
    say(type(main), ismain, coroutine.isyieldable())
    local co = coroutine.create(function()
        local _, m = coroutine.running()
        coroutine.yield(m, coroutine.isyieldable())
        error({code = 1})
    end)
    say(coroutine.resume(co))
    say(coroutine.status(co))
    local ok, e = coroutine.resume(co)
    say(ok, type(e), e.code, coroutine.status(co))
    return coroutine.resume(co)
]])
chunk("wrap errors and positions", [[
    local f = coroutine.wrap(function() error("boom") end)
    say(pcall(f))
    local g = coroutine.wrap(function() error({}) end)
    say(pcall(g))
    local h = coroutine.wrap(function() return 1 end)
    h()
    say(pcall(h))
    return pcall(coroutine.wrap, 1)
]])
chunk("resume argument errors", [[
    say(pcall(coroutine.resume, 1))
    say(pcall(coroutine.resume))
    local co = coroutine.create(function(...) return select("#", ...), ... end)
    return coroutine.resume(co, 1, nil, 3)
]])
chunk("yield across pcall", [[
    local co = coroutine.wrap(function()
        local ok, v = pcall(function() return coroutine.yield(1) + 1 end)
        return ok, v
    end)
    say(co())
    return co(41)
]])
chunk("yield from a main chunk", [[
    return pcall(coroutine.yield, 1)
]])

-- Errors in message handlers.
chunk("xpcall handler gets the message", [[
    return xpcall(function() error("x") end, function(m) return "handled: " .. m end)
]])
chunk("xpcall handler that errors", [[
    return xpcall(function() error("x") end, function(m) error("again") end)
]])
chunk("xpcall with arguments and traceback", [[
    local ok, tb = xpcall(function(a, b) error(a + b) end, debug.traceback, 1, 2)
    return ok, (tb:gsub("\n.*", ""))
]])
chunk("xpcall without a handler", [[
    return pcall(xpcall, function() end)
]])
chunk("pcall of nothing and of a non-function", [[
    say(pcall(pcall))
    return pcall(42)
]])
chunk("error objects", [[
    say(pcall(error))
    say(pcall(error, nil))
    say(pcall(error, {1}))
    local mt = {__tostring = function() return "custom" end}
    local ok, e = pcall(error, setmetatable({}, mt))
    return ok, tostring(e)
]])

-- error with levels.
chunk("error levels", [[
    local function lvl(n) error("msg", n) end
    say(pcall(lvl, 0))
    say(pcall(lvl, 1))
    say(pcall(function() lvl(2) end))
    say(pcall(function() lvl(3) end))
    return pcall(function() error("x", 2.0) end)
]])
chunk("runtime error messages", [[
    say(pcall(function() local t = nil; return t.x end))
    say(pcall(function() return 1 + {} end))
    say(pcall(function() return #5 end))
    say(pcall(function() return ("x") < 1 end))
    say(pcall(function() local a = "x" .. {} end))
    say(pcall(function() return math.floor("a") end))
    say(pcall(string.rep))
    return pcall(function() undefinedglobal() end)
]])
chunk("traceback of nested calls", [[
    local function inner() return debug.traceback("tb", 1) end
    local function outer() return inner() end
    return outer()
]])

-- debug.getinfo of the base functions.
chunk("getinfo of library functions", [[
    local names = {"pcall", "xpcall", "error", "select", "print", "tostring", "type", "next", "ipairs",
                   "load", "setmetatable", "rawget"}
    for _, name in ipairs(names) do
        local info = debug.getinfo(_G[name], "S")
        say(name, info.what, info.short_src, info.linedefined, info.source)
    end
    for _, name in ipairs({"resume", "wrap", "create", "close", "yield", "status", "running"}) do
        local info = debug.getinfo(coroutine[name], "Su")
        say("coroutine." .. name, info.what, info.nups, info.nparams, info.isvararg)
    end
    for _, name in ipairs({"find", "match", "gmatch", "gsub", "format", "rep"}) do
        local info = debug.getinfo(string[name], "S")
        say("string." .. name, info.what)
    end
    return debug.getinfo(coroutine.wrap(function() end), "S").what
]])
chunk("getinfo inside pcall", [[
    local function where()
        local caller = debug.getinfo(2, "Sn")
        return caller.what, caller.name, caller.namewhat
    end
    return pcall(where)
]])
chunk("traceback through pcall and resume", [[
    local tb
    local co = coroutine.create(function() pcall(function() tb = debug.traceback("here") end) end)
    coroutine.resume(co)
    return tb
]])
chunk("a wrapped function's frames", [[
    local f = coroutine.wrap(function() return debug.traceback("in wrap") end)
    return f()
]])
chunk("bad argument names", [[
    say(pcall(function() coroutine.resume(1) end))
    say(pcall(function() coroutine.wrap(1) end))
    say(pcall(function() coroutine.close(1) end))
    say(pcall(function() ("x"):rep("y") end))
    say(pcall(function() string.find() end))
    say(pcall(function() ("x"):gsub("x") end))
    return pcall(function() ("x"):gmatch() end)
]])

-- string.format corners.
chunk("string.format", [[
    say(string.format("%5.2f|%-5d|%05d|%x|%X|%o|%e|%g", 3.14159, 42, 42, 255, 255, 8, 12345.678, 0.0001))
    say(string.format("%q", "a\nb\0c\"\\\r\t"))
    say(string.format("%q", 1 / 0), string.format("%q", -1 / 0), string.format("%q", math.mininteger))
    say(string.format("%q", 0.1), string.format("%a", 1.0))
    say(string.format("%s %s %s", nil, true, 1.5))
    say(string.format("%10.3s|", "abcdef"), string.format("%c%c", 65, 66))
    say(string.format("%i", 3.0), string.format("%.0f", 0.5), string.format("%5%"))
    say(pcall(string.format, "%d", 3.5))
    say(pcall(string.format, "%z", 1))
    say(pcall(string.format, "%s"))
    say(pcall(string.format, "%100d", 1))
    say(pcall(string.format, "%q", {}))
    local t = setmetatable({}, {__tostring = function() return "T" end})
    return string.format("%s|%-3s|", t, "x")
]])
chunk("tostring of numbers", [[
    return tostring(1e15), tostring(1e16), tostring(-0.0), tostring(2^63), tostring(math.maxinteger),
           tostring(1/0), tostring(0/0) == tostring(0/0), 3 // 0.0, pcall(function() return 3 // 0 end)
]])

-- Pattern matching corners: each case is a call of string.find, match, gmatch (all matches) or
-- gsub with its arguments; errors print their message.
local P = {
    -- anchors
    {"find", "hello", "^h"}, {"find", "hello", "^e"}, {"find", "hello", "o$"}, {"find", "hel$lo", "l$l"},
    {"find", "aaa", "^a", 2}, {"match", "abc", "^(a)"}, {"gmatch", "^a^a", "^a"}, {"gsub", "aaa", "^a", "b"},
    {"find", "", "^$"}, {"find", "abc", "$"}, {"match", "abc", "()$"},
    -- init positions
    {"find", "abcabc", "b", -2}, {"find", "abc", "b", -10}, {"find", "abc", "", 4}, {"find", "abc", "", 5},
    {"find", "abc", "c", 0}, {"match", "abc", ".", 10}, {"gmatch", "abcd", ".", 3}, {"gmatch", "ab", ".", 5},
    {"find", "abc", "", -1},
    -- plain search
    {"find", "a.b[c", ".b[", 1, true}, {"find", "a+b", "+", 1, true}, {"find", "abc", "", 2, true},
    {"find", "a\0b", "\0"}, {"find", "abc", "bc"}, {"find", "abc", "x"},
    -- repetitions
    {"match", "aaab", "a*"}, {"match", "aaab", "a+b"}, {"match", "aaab", "a-b"}, {"match", "aaab", "a-"},
    {"match", "b", "a?b"}, {"match", "ab", "a?b"}, {"match", "aab", "a?ab"}, {"match", "xyz", "x*y+z?"},
    {"match", "<<a>>", "<(.-)>"}, {"match", "<<a>>", "<(.*)>"}, {"find", "aaa", "a-", 2}, {"match", "", "a*"},
    {"match", "abc", ".-$"}, {"match", "  x  ", "^%s*(.-)%s*$"},
    -- classes and sets
    {"match", "Hello, World 42!", "%a+"}, {"match", "abc123", "%d+"}, {"match", "a \t\nb", "%s+"},
    {"match", "ab;cd", "%p"}, {"match", "aBc", "%u"}, {"match", "ABc", "%l"}, {"match", "x_y9", "%w+"},
    {"match", "0x1F", "%x+", 3}, {"match", "a\1b", "%c"}, {"match", "a b", "%g+"}, {"match", "abc", "%A"},
    {"match", "12ab", "%D+"}, {"match", "a.b", "%."}, {"match", "a%b", "%%"}, {"match", "x]y", "[]]"},
    {"match", "x]y", "[^]]+"}, {"match", "a-z", "[a%-z]+"}, {"match", "m", "[a-z]"}, {"match", "-", "[a-]"},
    {"match", "b-", "[-b]+"}, {"match", "Az9_", "[%w_]+"}, {"match", "^", "[%^]"}, {"match", "x^y", "[x^]+"},
    {"match", "hello", "[^aeiou]+"}, {"match", "z", "[a-cx-z]"}, {"match", "\200\201", "[\128-\255]+"},
    {"match", "abc", "[]"}, {"match", "abc", "[^]"}, {"match", "a]", "[a]]"}, {"match", "%", "[%]"},
    -- captures
    {"match", "key = value", "(%w+)%s*=%s*(%w+)"}, {"find", "key = value", "(%w+)%s*=%s*(%w+)"},
    {"match", "hello", "()ll()"}, {"find", "hello", "()(l+)()"}, {"match", "abc", "((a)(b))"},
    {"match", "abab", "(ab)%1"}, {"match", "abac", "(ab)%1"}, {"match", "xx", "()%1"}, {"match", "aa", "(a)(%1)"},
    {"match", "abc", "(a*(.)%w(%s*))"}, {"match", "", "()"},
    -- %b and %f
    {"match", "f(a(b)c)d", "%b()"}, {"match", "((x)", "%b()"}, {"match", "[[]]", "%b[]"}, {"gsub", "a(b)c(d)", "%b()", ""},
    {"match", "THE (quick) fox", "%f[%a]%a+"}, {"gmatch", "THE (quick) fox", "%f[%a]%a+"},
    {"gsub", "hello world", "%f[%w]%w+", "X"}, {"match", "abc", "%f[%z]"}, {"find", "abc", "%f[%l]"},
    {"find", "abc", "%f[^%l]"}, {"match", "x", "%bxx"}, {"match", "aXb", "%f[%u]."},
    -- gmatch
    {"gmatch", "one two  three", "%a+"}, {"gmatch", "a=1, b=2", "(%w+)=(%w+)"}, {"gmatch", "abc", ""},
    {"gmatch", "abc", "()"}, {"gmatch", "aaa", "a*"}, {"gmatch", "a,b,,c", "([^,]*)"},
    -- gsub with strings, tables, functions
    {"gsub", "hello world", "o", "0"}, {"gsub", "hello world", "(o)", "[%1]"}, {"gsub", "hello", "", "-"},
    {"gsub", "hello world", "%w+", "%0 %0", 1}, {"gsub", "abc", "%w", "%%"}, {"gsub", "abc", "(%w)", "%1%1"},
    {"gsub", "abc", "%w", "%1"}, {"gsub", "abc", "()b", "%1"}, {"gsub", "hello", "l+", {ll = "LL"}},
    {"gsub", "a b c", "%a", {a = 1, b = true}}, {"gsub", "a b", "%a", {a = false}},
    {"gsub", "abc", "%w", "x", 0}, {"gsub", "abc", "%w", "x", -1}, {"gsub", "abc", "%w", "x", 2.0},
    {"gsub", "abc", "", "x", 2}, {"gsub", "aaa", "a*", "-"}, {"gsub", "abc", "b*", "-"},
    {"gsub", "x", "x", 5}, {"gsub", "x = 1", "(%w+) = (%w+)", "%2 = %1"}, {"gsub", "abc", "%w", "%0%0"},
    -- errors
    {"find", "a", "%"}, {"find", "a", "[a"}, {"find", "a", "[a%"}, {"find", "a", "[^"}, {"match", "a", "%f"},
    {"match", "a", "%fx"}, {"match", "a", "%b"}, {"match", "a", "%bx"}, {"match", "a", "(a"},
    {"match", "a", "a)"}, {"match", "aa", "%1"}, {"match", "aa", "(a)%2"}, {"match", "aa", "(a%1)"},
    {"match", "a", "%0"}, {"gsub", "abc", "%w", "%2"}, {"gsub", "abc", "(%w)", "%2"}, {"gsub", "abc", "%w", "%"},
    {"gsub", "abc", "%w", "%x"}, {"gsub", "abc", "%w", {a = {}}}, {"gsub", "abc", "%w"}, {"gsub", "abc", "%w", nil},
    {"gsub", "abc", "(", "x"}, {"match", string.rep("a", 40), string.rep("(a)", 33)},
    {"match", string.rep("a", 40), string.rep("(a)", 32)}, {"match", string.rep("a", 300), string.rep("a?", 300)},
    {"match", string.rep("a", 150), string.rep("a?", 150)}, {"find", "abc", "b", "x"}, {"find", {}, "a"},
    {"gmatch", "abc", "%"}, {"gsub", "abc", "%w", "x", "y"}, {"gsub", "abc", "[", "x"}, {"find", "a", "%g", 1.5},
}
for i, case in ipairs(P) do
    local fn = case[1]
    local args = {table.unpack(case, 2, 6)}
    local n = 0
    for k = 1, 5 do
        if case[k + 1] ~= nil then
            n = k
        end
    end
    if fn == "gmatch" then
        local ok, e = pcall(function()
            local seen = {}
            for a, b, c in string.gmatch(table.unpack(args, 1, n)) do
                seen[#seen + 1] = line(a, b, c)
            end
            return table.concat(seen, " | ")
        end)
        out[#out + 1] = "pattern " .. i .. " gmatch: " .. line(ok, e)
    elseif fn == "gsub" and type(args[3]) == "function" then
        out[#out + 1] = "pattern " .. i .. " gsub: " .. line(pcall(string.gsub, table.unpack(args, 1, n)))
    else
        out[#out + 1] = "pattern " .. i .. " " .. fn .. ": " .. line(pcall(string[fn], table.unpack(args, 1, n)))
    end
end
chunk("gsub with functions", [[
    say(string.gsub("hello world", "%w+", function(w) return w:upper() end))
    say(string.gsub("a=1 b=2", "(%w+)=(%w+)", function(k, v) return v .. k end))
    say(string.gsub("abc", "%w", function() end))
    say(string.gsub("abc", "%w", function() return false end))
    say(string.gsub("abc", "()", function(p) return p end))
    say(pcall(string.gsub, "abc", "%w", function() return {} end))
    return pcall(string.gsub, "abc", "%w", function() error("in replacement") end)
]])
chunk("pattern errors have the caller's position", [[
    say(pcall(function() return ("x"):find("[") end))
    say(pcall(function() return ("x"):gsub("x", "%9") end))
    local it = ("abc"):gmatch("(")
    return pcall(function() return it() end)
]])
chunk("string methods through the metatable", [[
    local s = "The quick brown fox"
    say(s:find("quick"), s:match("(%a+) fox"), (s:gsub("%s", "_")))
    local words = {}
    for w in s:gmatch("%a+") do words[#words + 1] = w end
    return table.concat(words, ",")
]])

-- Other library corners a script sizes.
chunk("table.move", [[
    say(table.concat(table.move({1, 2, 3, 4, 5}, 1, 3, 3), ","))
    say(table.concat(table.move({1, 2, 3, 4, 5}, 2, 5, 1), ","))
    say(table.concat(table.move({1, 2, 3}, 1, 3, 1, {}), ","))
    say(#table.move({1, 2, 3}, 1, 0, 1, {}))
    say(pcall(table.move, {}, 1, math.maxinteger, 2))
    say(pcall(table.move, {}, -1, math.maxinteger, 2))
    say(pcall(table.move, {}, 1, 2, math.maxinteger))
    say(pcall(table.move, 1, 1, 2, 1))
    local log = {}
    local src = setmetatable({}, {__index = function(_, k) log[#log + 1] = "get" .. k; return k * 10 end})
    local dst = setmetatable({}, {__newindex = function(t, k, v) log[#log + 1] = "set" .. k; rawset(t, k, v) end})
    table.move(src, 1, 3, 2, dst)
    local same = setmetatable({}, {__index = function(_, k) log[#log + 1] = "g" .. k; return k end,
                                   __newindex = function(_, k) log[#log + 1] = "s" .. k end})
    table.move(same, 1, 3, 2)
    return table.concat(log, " ")
]])
chunk("table.unpack, concat and rep limits", [[
    say(pcall(table.unpack, {}, 1, 1e8))
    say(pcall(table.unpack, {}, math.mininteger, math.maxinteger))
    say(select("#", table.unpack({1, nil, 3}, 1, 3)))
    say(pcall(table.concat, {1, {}, 3}))
    say(table.concat({}, ",", 5, 1), table.concat({1, 2.5, "x"}, "-"), table.concat({1, 2, 3}, ", ", 2))
    say(table.concat({"a", "b", "c"}, "", 3, 3), table.concat({"a"}, "x", 1, 0), pcall(table.concat, {}, "", 1, 2))
    say(pcall(table.concat, {}, "", math.maxinteger - 1, math.maxinteger))
    say(pcall(table.concat, 1), pcall(table.concat, {}, {}), pcall(table.concat, {"a"}, "", "x"))
    local reads = {}
    local proxy = setmetatable({}, {__len = function() reads[#reads + 1] = "len"; return 2 end,
                                    __index = function(_, k) reads[#reads + 1] = "get" .. k; return k end})
    say(table.concat(proxy, "+"), table.concat(proxy, "+", 1, 3), table.concat(reads, " "))
    say(pcall(string.rep, "x", -1), string.rep("ab", 3, ","), string.rep("", 1e6), string.rep("", 3, ""), string.rep("ab", 0))
    return pcall(string.rep, "x", math.maxinteger)
]])
chunk("table.insert and table.remove", [[
    local t = {1, 2, 3}
    table.insert(t, 4)
    table.insert(t, 1, 0)
    table.insert(t, #t + 1, 5)
    say(table.concat(t, ","))
    say(table.remove(t), table.remove(t, 1), table.concat(t, ","))
    say(pcall(table.insert, t, 0, 1))
    say(pcall(table.insert, t, 10, 1))
    say(pcall(table.insert, t))
    say(pcall(table.insert, t, 1, 2, 3))
    say(pcall(table.insert, t, "x", 1))
    say(pcall(table.remove, t, 7))
    say(table.remove({}), table.remove({}, 0), table.remove({}, 1), #t)
    say(table.remove(t, #t + 1))
    say(pcall(table.insert, 1, 2))
    say(pcall(table.remove, "x"))
    local log = {}
    local proxy = setmetatable({}, {
        __len = function() log[#log + 1] = "len"; return 3 end,
        __index = function(_, k) log[#log + 1] = "get" .. k; return k end,
        __newindex = function(_, k, v) log[#log + 1] = "set" .. k .. "=" .. tostring(v) end})
    table.insert(proxy, 2, "x")
    table.insert(proxy, "y")
    say(table.remove(proxy, 1))
    say(table.remove(proxy))
    local minus = setmetatable({}, {__len = function() return -1 end})
    say(table.remove(minus, 0), pcall(table.remove, minus, 5))
    return table.concat(log, " ")
]])
chunk("table.sort errors", [[
    say(pcall(table.sort, {3, 1, "x"}))
    local t = {5, 2, 8, 1}
    table.sort(t, function(a, b) return a > b end)
    say(table.concat(t, ","))
    return pcall(table.sort, {1, 2, 3}, function() return true end)
]])
chunk("load and select corners", [[
    say(load("return 1 +"))
    say(load("return ...", "=name")(1, 2))
    say(pcall(select, 0))
    say(select(-1, 1, 2, 3))
    say(select("#"))
    return pcall(load, "\27Lua")
]])

for _, c in ipairs(chunks) do
    out[#out + 1] = "-- " .. c.name
    local f, err = load(c.source, "=" .. c.name:gsub("%W", "_"), "t", setmetatable({say = say}, {__index = _G}))
    if not f then
        out[#out + 1] = "load error: " .. err
    else
        out[#out + 1] = line(pcall(f))
    end
end
print(table.concat(out, "\n"))
