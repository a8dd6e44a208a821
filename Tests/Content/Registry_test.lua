-- The module and the engine as content finds them: by registered name only.

test("the registry reaches classes, enums and records by name", function()
  local function check(actual, expected, what)
    if actual ~= expected then
      error(string.format("%s: expected %s, got %s", what, tostring(expected), tostring(actual)), 2)
    end
  end

  local Sound = umbrix.enum("EMySoundClass")
  check(Sound.Master, 0, "EMySoundClass.Master")
  check(Sound.SFX, 2, "EMySoundClass.SFX")
  check(Sound.EMySoundClass_MAX, Sound.UI + 2, "the generated last entry follows the last declared one")

  check(umbrix.class("LiftBase").Super.Name, "Actor", "LiftBase's parent")
  check(umbrix.class("/Script/UmbrixGame.LiftBase"), umbrix.class("LiftBase"), "a class by its full path")
  check(umbrix.class("Character").Path, "/Script/Engine.Character", "engine classes live in /Script/Engine")

  -- Each module class derives from the engine class the module builds on.
  local parents = {
    UmbrixBaseCharacter = "Character",
    UmbrixCharacterMovement = "CharacterMovementComponent",
    RotatedSpringArmComponent = "SpringArmComponent",
    ExtendedAIController = "AIController",
    ExtendedPathFollowingComponent = "PathFollowingComponent",
    BTTask_MoveToForceSuccess = "BTTask_MoveTo",
    NavArea_Jump = "NavArea",
    BaseUmbrixGameMode = "GameMode",
    UmbrixGameUserSettings = "GameUserSettings",
    ExtendedBPFunctionLibrary = "BlueprintFunctionLibrary",
  }
  for child, parent in pairs(parents) do
    local class = umbrix.class(child)
    assert(class:IsChildOf(parent), child .. " should derive from " .. parent)
    check(class.Path, "/Script/UmbrixGame." .. child, child .. "'s path")
  end

  for _, name in ipairs({"Object", "Actor", "Pawn", "Character", "SceneComponent", "PrimitiveComponent",
                         "CameraComponent", "SpringArmComponent", "Controller", "PlayerController",
                         "AIController", "GameMode", "World"}) do
    check(umbrix.class(name).Name, name, "engine class " .. name)
  end

  assert(not pcall(umbrix.class, "NoSuchClass"), "an unknown class name is an error")
end)
