// FCollisionScene::Create: loads the collision module once per process, on the first scene.

#include "Engine/Core/Assert.h"
#include "Engine/Core/ProgramPrefix.h"
#include "Engine/World/CollisionScene.h"

#include <dlfcn.h>
#include <unistd.h>

#include <string>

namespace
{
FCreateCollisionSceneFunction LoadCollisionModule()
{
    // First in lib/ under the program's prefix (the build tree, or an installed tree wherever it
    // was moved); then in the build tree's lib/ folder the program was built in (a program copied
    // out of its tree alone). Else by its bare name, so the dynamic loader searches as for a
    // library the program links (LD_LIBRARY_PATH, the program's run path: a program of another
    // project gets the installed package's lib/ folder as its run path; then the system's
    // folders). The project's own programs carry no run path, which would send the loader
    // through its folders for every library they link. The module stays loaded for the life of
    // the process.
    std::string Path = UMBRIX_COLLISION_MODULE;
    const FString& Prefix = ProgramPrefix::Get();
    for (const std::string& Candidate :
         {Prefix.empty() ? std::string() : Prefix + "/" UMBRIX_MODULE_LIBDIR "/" UMBRIX_COLLISION_MODULE,
          std::string(UMBRIX_MODULE_BUILD_DIR "/" UMBRIX_COLLISION_MODULE)})
    {
        if (!Candidate.empty() && ::access(Candidate.c_str(), F_OK) == 0)
        {
            Path = Candidate;
            break;
        }
    }
    // Lazy binding, as for the libraries a program links: RTLD_NOW would bind every call of
    // Bullet's libraries up front. The module's link refuses undefined symbols, so none can be
    // missing later.
    void* Module = dlopen(Path.c_str(), RTLD_LAZY | RTLD_LOCAL);
    if (Module == nullptr)
    {
        const char* Reason = dlerror();
        UMBRIX_FATAL("the collision module " + Path +
                     " did not load: " + (Reason ? Reason : "no reason given"));
    }
    void* Symbol = dlsym(Module, CreateCollisionSceneSymbol);
    if (Symbol == nullptr)
    {
        UMBRIX_FATAL("the collision module " + Path + " has no " + CreateCollisionSceneSymbol);
    }
    return reinterpret_cast<FCreateCollisionSceneFunction>(Symbol);
}
} // namespace

std::unique_ptr<FCollisionScene> FCollisionScene::Create()
{
    static const FCreateCollisionSceneFunction CreateScene = LoadCollisionModule();
    return std::unique_ptr<FCollisionScene>(CreateScene());
}
