// Registration of the UmbrixGame module at static initialisation, in this order: the module
// with the module manager; one deferred registration per class (alphabetical by native name),
// each carrying the class's construction entry; the names of the script events; the InputData
// record. The engine constructs everything queued here when it starts
// (Registry::ProcessNewlyLoadedObjects).

#include "UmbrixGame/UmbrixGame.h"

#include "Engine/Object/ClassBuilder.h"
#include "Engine/Object/ModuleManager.h"
#include "UmbrixGame/AI/BTTask_MoveToForceSuccess.h"
#include "UmbrixGame/AI/ExtendedAIController.h"
#include "UmbrixGame/AI/ExtendedPathFollowingComponent.h"
#include "UmbrixGame/AI/NavArea_Jump.h"
#include "UmbrixGame/Character/LiftBase.h"
#include "UmbrixGame/Character/RotatedSpringArmComponent.h"
#include "UmbrixGame/Character/UmbrixBaseCharacter.h"
#include "UmbrixGame/Character/UmbrixCharacterMovement.h"
#include "UmbrixGame/Game/BaseUmbrixGameMode.h"
#include "UmbrixGame/General/ExtendedBPFunctionLibrary.h"
#include "UmbrixGame/Settings/UmbrixGameAudioSettings.h"
#include "UmbrixGame/Settings/UmbrixGameUserSettings.h"

namespace
{
struct FUmbrixGameRegistrant
{
    FUmbrixGameRegistrant()
    {
        FModuleManager::Get().RegisterStaticModule(UmbrixGame::ModuleName,
                                                   []() -> std::unique_ptr<IModuleInterface>
                                                   { return std::make_unique<FDefaultGameModuleImpl>(); });
        FApp::SetGameName(UmbrixGame::ModuleName);
    }
};
const FUmbrixGameRegistrant GModuleRegistrant;
} // namespace

UMBRIX_DEFER_CLASS_REGISTRATION(ABaseUmbrixGameMode);
UMBRIX_DEFER_CLASS_REGISTRATION(AExtendedAIController);
UMBRIX_DEFER_CLASS_REGISTRATION(ALiftBase);
UMBRIX_DEFER_CLASS_REGISTRATION(AUmbrixBaseCharacter);
UMBRIX_DEFER_CLASS_REGISTRATION(UBTTask_MoveToForceSuccess);
UMBRIX_DEFER_CLASS_REGISTRATION(UExtendedBPFunctionLibrary);
UMBRIX_DEFER_CLASS_REGISTRATION(UExtendedPathFollowingComponent);
UMBRIX_DEFER_CLASS_REGISTRATION(UNavArea_Jump);
UMBRIX_DEFER_CLASS_REGISTRATION(URotatedSpringArmComponent);
UMBRIX_DEFER_CLASS_REGISTRATION(UUmbrixCharacterMovement);
UMBRIX_DEFER_CLASS_REGISTRATION(UUmbrixGameAudioSettings);
UMBRIX_DEFER_CLASS_REGISTRATION(UUmbrixGameUserSettings);

namespace UmbrixGame
{
const FName NAME_AddBasedCharacter("AddBasedCharacter");
const FName NAME_GamePause("GamePause");
const FName NAME_GameResume("GameResume");
const FName NAME_RemoveBasedCharacter("RemoveBasedCharacter");
} // namespace UmbrixGame

namespace
{
const bool GDeferredNames =
    (Registry::DeferNameRegistration("AddBasedCharacter"), Registry::DeferNameRegistration("GamePause"),
     Registry::DeferNameRegistration("GameResume"), Registry::DeferNameRegistration("RemoveBasedCharacter"),
     true);
const bool GDeferredInputData =
    (Registry::DeferStructRegistration("FInputData", [] { FInputData::StaticStruct(); }), true);
} // namespace
