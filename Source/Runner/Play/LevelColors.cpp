/*
 * Fills the renderer's colour table for one built level: boxes are listed by their position in the
 * level file, everything else is keyed by the actor built for it.
 */
#include "Runner/Play/LevelColors.h"

#include "Engine/GameFramework/Pawn.h"
#include "Engine/Render/WorldScene.h"
#include "Runner/Play/LevelBuilder.h"

void ReadLevelColors(const FPlayedLevel& Level, const FLevelDescription& Description, FSceneColors& OutColors)
{
    // Without this, a second level read into the same object would append its boxes after the old
    // ones, and each index would name the wrong box.
    OutColors.Clear();
    for (const FLevelBox& Box : Description.Boxes)
    {
        OutColors.Boxes.push_back(Box.Color);
    }
    // The built lists follow the description's, entry for entry.
    for (size_t I = 0; I < Level.Actors.size() && I < Description.Actors.size(); ++I)
    {
        if (Description.Actors[I].Color)
        {
            OutColors.SetActor(Level.Actors[I].Actor.Get(), *Description.Actors[I].Color);
        }
    }
    for (size_t I = 0; I < Level.Lifts.size() && I < Description.Lifts.size(); ++I)
    {
        OutColors.SetActor(Level.Lifts[I].Actor.Get(),
                           Description.Lifts[I].Color.value_or(RenderColors::Lift));
    }
    for (size_t I = 0; I < Level.AI.size() && I < Description.AI.size(); ++I)
    {
        if (Description.AI[I].Color)
        {
            OutColors.SetActor(Level.AI[I].Pawn.Get(), *Description.AI[I].Color);
        }
    }
}
