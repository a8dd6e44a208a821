// FCollisionScene::Create: loads the collision module once per process, on the first scene.

#include "Engine/Core/Assert.h"
#include "Engine/World/CollisionScene.h"

#include <dlfcn.h>

#include <string>

namespace
{
FCreateCollisionSceneFunction LoadCollisionModule()
{
    // By its bare name, so the dynamic loader searches as for a library the program links: the
    // program's run path (the build tree's lib/ folder, or lib/ beside the installed program's
    // bin/), then the system's folders. Kept loaded for the life of the process.
    void* Module = dlopen(UMBRIX_COLLISION_MODULE, RTLD_NOW | RTLD_LOCAL);
    if (Module == nullptr)
    {
        const char* Reason = dlerror();
        UMBRIX_FATAL(std::string("the collision module " UMBRIX_COLLISION_MODULE " did not load: ") +
                     (Reason ? Reason : "no reason given"));
    }
    void* Symbol = dlsym(Module, CreateCollisionSceneSymbol);
    if (Symbol == nullptr)
    {
        UMBRIX_FATAL(std::string("the collision module " UMBRIX_COLLISION_MODULE " has no ") +
                     CreateCollisionSceneSymbol);
    }
    return reinterpret_cast<FCreateCollisionSceneFunction>(Symbol);
}
} // namespace

std::unique_ptr<FCollisionScene> FCollisionScene::Create()
{
    static const FCreateCollisionSceneFunction CreateScene = LoadCollisionModule();
    return std::unique_ptr<FCollisionScene>(CreateScene());
}
