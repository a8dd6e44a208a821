local subject = string.rep("a", 5000)
string.gsub(subject, string.rep("a*", 20) .. "b", "")
