-- Catches the stop of every try and tries again: the stop is raised again after pcall returns.
while true do
    pcall(function() while true do end end)
end
