// FCollisionScene::Create: loads the collision module once per process, on the first scene.

#include "Engine/Core/Assert.h"
#include "Engine/Core/ModuleLoader.h"
#include "Engine/World/CollisionScene.h"

namespace
{
FCreateCollisionSceneFunction LoadCollisionModule()
{
    const TResult<void*> Symbol = LoadModuleSymbol(UMBRIX_COLLISION_MODULE, CreateCollisionSceneSymbol);
    if (!Symbol)
    {
        UMBRIX_FATAL("the collision scene: " + Symbol.GetError().Message);
    }
    return reinterpret_cast<FCreateCollisionSceneFunction>(Symbol.GetValue());
}
} // namespace

std::unique_ptr<FCollisionScene> FCollisionScene::Create()
{
    static const FCreateCollisionSceneFunction CreateScene = LoadCollisionModule();
    return std::unique_ptr<FCollisionScene>(CreateScene());
}
