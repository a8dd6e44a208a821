-- A spawn option that is no property of the class fails on line 4, naming the option: the
-- walking speed belongs to the movement component, not to the character.
local world = umbrix.world
world:spawn("Character", {Location = {X = 0, Y = 0, Z = 100}, MaxWalkSpeed = 300})
