local subject = string.rep("a", 5000)
for _ in string.gmatch(subject, string.rep("a-", 20) .. "b") do
end
