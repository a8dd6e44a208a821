/*
 * Ties a capsule and a movement component into a walking pawn. Calls such as Jump and Crouch only
 * record a wish in a flag; the movement component reads the flags in its next update, does the
 * work and calls back through the Notify methods and SetMovementBase. The Notify methods raise
 * script events by name, and skip the parameter block when no body implements the event.
 */
#include "Engine/GameFramework/Character.h"

#include "Engine/GameFramework/CharacterMovementComponent.h"
#include "Engine/Object/ClassBuilder.h"
#include "Engine/Object/CoreStructs.h"
#include "Engine/World/CapsuleComponent.h"

IMPLEMENT_UCLASS(ACharacter, "/Script/Engine", nullptr, CLASS_None)
UMBRIX_DEFER_CLASS_REGISTRATION(ACharacter);
IMPLEMENT_USTRUCT(FBasedMovementInfo, "/Script/Engine")

const FName ACharacter::CapsuleComponentName("CollisionCylinder");
const FName ACharacter::CharacterMovementComponentName("CharMoveComp");

namespace
{
// Event and parameter names used for lookup. They must match the spelling in RegisterReflection
// below, or the events and their parameters are not found.
const FName NAME_OnLanded("OnLanded");
const FName NAME_OnJumped("OnJumped");
const FName NAME_K2_OnStartCrouch("K2_OnStartCrouch");
const FName NAME_K2_OnEndCrouch("K2_OnEndCrouch");
const FName NAME_Hit("Hit");
const FName NAME_HalfHeightAdjust("HalfHeightAdjust");
const FName NAME_ScaledHalfHeightAdjust("ScaledHalfHeightAdjust");

// Raises a crouch event with its two adjustments; nothing to do when no body implements it.
void RaiseCrouchEvent(ACharacter& Character, FName EventName, float HalfHeightAdjust, float ScaledHalfHeightAdjust)
{
    UFunction* Event = Character.FindFunction(EventName);
    if (Event == nullptr || !Event->HasBody())
    {
        return;
    }
    FParamBlock Parms(Event);
    // The type asked for must be the one the event was registered with, here float for both
    // adjustments.
    Parms.Get<float>(NAME_HalfHeightAdjust) = HalfHeightAdjust;
    Parms.Get<float>(NAME_ScaledHalfHeightAdjust) = ScaledHalfHeightAdjust;
    Character.ProcessEvent(Event, Parms.GetData());
}
} // namespace

void FBasedMovementInfo::RegisterReflection(TStructBuilder<FBasedMovementInfo>& B)
{
    UMBRIX_PROPERTY(B, MovementBase, CPF_BlueprintVisible | CPF_BlueprintReadOnly);
    UMBRIX_PROPERTY(B, BoneName, CPF_BlueprintVisible | CPF_BlueprintReadOnly);
}

ACharacter::ACharacter(const FObjectInitializer& Initializer) : Super(Initializer)
{
    CapsuleComponent = Initializer.CreateDefaultSubobject<UCapsuleComponent>(this, CapsuleComponentName);
    CapsuleComponent->InitCapsuleSize(34.f, 88.f);
    // The capsule is created and made the root first, because the movement component below is
    // given it as the component to move.
    SetRootComponent(CapsuleComponent);

    CharacterMovement =
        Initializer.CreateDefaultSubobject<UCharacterMovementComponent>(this, CharacterMovementComponentName);
    CharacterMovement->SetUpdatedComponent(CapsuleComponent);
    // The movement component does nothing in its update while this back pointer is null.
    CharacterMovement->CharacterOwner = this;
}

UMovementComponent* ACharacter::GetMovementComponent() const
{
    return CharacterMovement;
}

void ACharacter::Jump()
{
    // Only a request. StopJumping withdraws it if it comes before the next movement update, and
    // that update clears it whether or not the jump succeeds.
    bPressedJump = true;
}

void ACharacter::StopJumping()
{
    bPressedJump = false;
}

bool ACharacter::CanJump() const
{
    return !bIsCrouched && CharacterMovement && CharacterMovement->IsMovingOnGround() &&
           CharacterMovement->JumpZVelocity > 0.f;
}

void ACharacter::Crouch(bool)
{
    if (CharacterMovement && CanCrouch())
    {
        // CanCrouch is checked at the moment of asking; the movement component checks its own
        // conditions again before it shrinks the capsule.
        CharacterMovement->bWantsToCrouch = true;
    }
}

void ACharacter::UnCrouch(bool)
{
    if (CharacterMovement)
    {
        // Drops the wish without looking for headroom. bIsCrouched stays true until the movement
        // component finds room to stand.
        CharacterMovement->bWantsToCrouch = false;
    }
}

bool ACharacter::CanCrouch() const
{
    // The capsule must be strictly taller than the crouched height: with both at 40 there is
    // nothing to shrink and the answer is false.
    return !bIsCrouched && CharacterMovement && CharacterMovement->CanEverCrouch() && CapsuleComponent &&
           CapsuleComponent->GetUnscaledCapsuleHalfHeight() > CharacterMovement->CrouchedHalfHeight &&
           !CapsuleComponent->IsSimulatingPhysics();
}

void ACharacter::NotifyLanded(const FHitResult& Hit)
{
    UFunction* Event = FindFunction(NAME_OnLanded);
    if (Event == nullptr || !Event->HasBody())
    {
        return;
    }
    FParamBlock Parms(Event);
    // The hit is copied into the parameter block, so the event works on its own copy.
    Parms.Get<FHitResult>(NAME_Hit) = Hit;
    ProcessEvent(Event, Parms.GetData());
}

void ACharacter::NotifyJumped()
{
    UFunction* Event = FindFunction(NAME_OnJumped);
    if (Event && Event->HasBody())
    {
        FParamBlock Parms(Event);
        ProcessEvent(Event, Parms.GetData());
    }
}

void ACharacter::NotifyStartCrouch(float HalfHeightAdjust, float ScaledHalfHeightAdjust)
{
    // Done before the event so that scripts already see the new eye height. It reads bIsCrouched,
    // which the movement component therefore sets before it calls here.
    RecalculateBaseEyeHeight();
    RaiseCrouchEvent(*this, NAME_K2_OnStartCrouch, HalfHeightAdjust, ScaledHalfHeightAdjust);
}

void ACharacter::NotifyEndCrouch(float HalfHeightAdjust, float ScaledHalfHeightAdjust)
{
    RecalculateBaseEyeHeight();
    RaiseCrouchEvent(*this, NAME_K2_OnEndCrouch, HalfHeightAdjust, ScaledHalfHeightAdjust);
}

void ACharacter::RecalculateBaseEyeHeight()
{
    // The standing height comes from the class default object, so a BaseEyeHeight changed on this
    // one character is replaced at the next crouch or stand.
    BaseEyeHeight = bIsCrouched ? CrouchedEyeHeight : static_cast<APawn*>(GetClass()->GetDefaultObject())->BaseEyeHeight;
}

void ACharacter::SetMovementBase(UPrimitiveComponent* NewBase, FName BoneName, bool)
{
    BasedMovement.MovementBase = NewBase;
    // A bone name means nothing without a base, so it is cleared along with it.
    BasedMovement.BoneName = NewBase ? BoneName : NAME_None;
    if (CharacterMovement)
    {
        // Carrying is measured from the saved transform. Without a fresh save here, the next
        // update would take the distance between the old base and the new one for movement of the
        // base.
        CharacterMovement->SaveBaseLocation();
    }
}

void ACharacter::RegisterReflection(TClassBuilder<ACharacter>& B)
{
    // The components are shown and their own settings edited in place, while the references to
    // them cannot be reassigned.
    constexpr EPropertyFlags Component = CPF_Edit | CPF_EditConst | CPF_BlueprintVisible | CPF_BlueprintReadOnly |
                                         CPF_ExportObject | CPF_InstancedReference;
    UMBRIX_PROPERTY(B, CapsuleComponent, Component);
    UMBRIX_PROPERTY(B, CharacterMovement, Component);
    UMBRIX_PROPERTY(B, CrouchedEyeHeight, CPF_Edit | CPF_BlueprintVisible);
    UMBRIX_PROPERTY(B, bIsCrouched, CPF_BlueprintVisible | CPF_BlueprintReadOnly);
    UMBRIX_PROPERTY(B, bClientUpdating, CPF_Transient);
    UMBRIX_PROPERTY(B, bPressedJump, CPF_BlueprintVisible | CPF_BlueprintReadOnly | CPF_Transient);
    UMBRIX_PROPERTY(B, BasedMovement, CPF_Transient);
    B.Function<&ACharacter::Jump>("Jump", FUNC_BlueprintCallable);
    B.Function<&ACharacter::StopJumping>("StopJumping", FUNC_BlueprintCallable);
    B.Function<&ACharacter::CanJump>("CanJump", FUNC_BlueprintPure);
    B.Function<&ACharacter::Crouch>("Crouch", FUNC_BlueprintCallable, {"bClientSimulation"});
    B.Function<&ACharacter::UnCrouch>("UnCrouch", FUNC_BlueprintCallable, {"bClientSimulation"});
    B.Function<&ACharacter::CanCrouch>("CanCrouch", FUNC_BlueprintPure);
    B.Event<void(const FHitResult&)>("OnLanded", FUNC_Public, {"Hit"});
    B.Event<void()>("OnJumped", FUNC_Public);
    B.Event<void(float, float)>("K2_OnStartCrouch", FUNC_Public, {"HalfHeightAdjust", "ScaledHalfHeightAdjust"});
    B.Event<void(float, float)>("K2_OnEndCrouch", FUNC_Public, {"HalfHeightAdjust", "ScaledHalfHeightAdjust"});
}

namespace
{
// The constant exists to run the registration call during static initialisation; the comma
// operator discards the call's result and yields true.
const bool GDeferredBasedMovement =
    (Registry::DeferStructRegistration("FBasedMovementInfo", [] { FBasedMovementInfo::StaticStruct(); }), true);
}
