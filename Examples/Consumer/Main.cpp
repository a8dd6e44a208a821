// umbrix-consumer: a program built against an installed Umbrix. It lists the game module's
// classes from the registry, which shows that the module's static registration was linked in.

#include "Engine/Object/Class.h"
#include "Engine/Object/Registry.h"

#include <cstdio>

int main()
{
    Registry::ProcessNewlyLoadedObjects();
    const UClass* Lift = Registry::FindClass("LiftBase");
    if (Lift == nullptr)
    {
        std::fprintf(stderr, "umbrix-consumer: the game module's classes are not registered\n");
        return 1;
    }
    std::printf("%zu classes registered; %s derives from %s\n", Registry::GetAllClasses().size(),
                Lift->GetPathName().c_str(), Lift->GetSuperClass()->GetPathName().c_str());
    return 0;
}
