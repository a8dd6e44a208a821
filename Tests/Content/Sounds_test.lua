-- Sounds from content: a level's sounds in its level table, played through GameplayStatics and
-- stopped through the audio component they return. Run from the project folder.

local Statics = umbrix.class("GameplayStatics")

test("a level's sounds are SoundWave objects in its class, with its settings", function()
  local level = umbrix.world:openLevel("Content/Levels/Default.json")
  local theme = level.sounds.Theme
  expect(theme ~= nil and theme:GetClass().Name == "SoundWave", "level.sounds.Theme is a SoundWave")
  expect(theme.bLooping, "the theme loops")
  expect_near(theme.Volume, 0.6, 1e-6, "its volume from the level")
  expect(theme.SoundClassObject ~= nil and theme.SoundClassObject.ParentClass ~= nil,
         "its class sits under the master class")
  expect_near(level.sounds.Footstep.Duration, 0.12, 1e-3, "a footstep's length in seconds")
  expect(not level.sounds.Footstep.bLooping, "a one-shot")
end)

test("SpawnSound2D and SpawnSoundAtLocation play a sound that Stop ends", function()
  local level = umbrix.world:openLevel("Content/Levels/Default.json")
  local jump = level.sounds.Jump
  local played = Statics.SpawnSound2D{WorldContextObject = level.player, Sound = jump}.ReturnValue
  expect(played ~= nil and played:GetClass().Name == "AudioComponent", "an audio component")
  expect(played:IsPlaying(), "it plays")
  expect(played.Sound == jump and played.VolumeMultiplier == 1.0, "the sound, at the default multiplier")
  played:Stop()
  expect(not played:IsPlaying(), "stopped")
  played:Stop() -- twice is harmless

  local here = {X = 100, Y = 0, Z = 50}
  local located = Statics.SpawnSoundAtLocation(level.player, level.sounds.Land, here, 0.5)
  expect(located:IsPlaying() and located.bSpatial, "a 3D sound, called positionally")
  expect(located.Location.X == 100 and located.VolumeMultiplier == 0.5, "where and how loud")
  located:SetVolumeMultiplier(0.25)
  expect(located.VolumeMultiplier == 0.25, "the multiplier changes")
  located:Stop()
end)

test("a sound that cannot be played gives nil and nothing else changes", function()
  local level = umbrix.world:openLevel("Content/Levels/Default.json")
  expect(Statics.SpawnSound2D{WorldContextObject = level.player}.ReturnValue == nil, "no sound, no component")
  expect(Statics.SpawnSound2D{Sound = level.sounds.Jump}.ReturnValue == nil, "no world, no component")
  expect(level.player:IsValid(), "the level plays on")
end)
