/*
 * Exercises the object system through small test classes: calling functions by reflection,
 * overriding them from script, destroying objects and building default subobjects. A call follows
 * one path throughout: look up the UFunction, fill a parameter block laid out for it, dispatch it
 * on an object, then read the outputs from the same block. The lifetime tests mark objects first
 * and collect afterwards, and check what each kind of reference shows after each step. Objects and
 * classes live in a shared registry, so collection counts are checked as minimums and new script
 * classes need names of their own.
 */
#include "Engine/Object/ObjectIterator.h"
#include "Engine/Object/ScriptClass.h"
#include "TestClasses.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
// Looks on UTestThing's class, not on an object, so it gives the native function even when a
// script class overrides it.
UFunction* Find(const char* Name)
{
    return UTestThing::StaticClass()->FindFunctionByName(Name);
}
} // namespace

TEST(NativeCall, ReadsParametersInDeclarationOrderAndWritesOutputsBack)
{
    UFunction* Split = Find("Split");
    ASSERT_NE(Split, nullptr);
    FParamBlock Parms(Split);
    Parms.Get<float>("Seconds") = 12.34f;
    // Starts from a value the call cannot produce here, so reading 12 proves that the output was
    // written.
    Parms.Get<int32>("Whole") = -1;
    // Split is static and needs no object state, so the class's default object is enough to call
    // it on.
    GetDefault<UTestThing>()->ProcessEvent(Split, Parms.GetData());
    EXPECT_EQ(Parms.Get<int32>("Whole"), 12);
    EXPECT_EQ(Parms.Get<int32>("Hundredths"), 34);
}

// The blocks that are not small plain data: a string parameter is constructed empty and destroyed
// with its block (the sanitizer build reports a leak or a double destroy), and a block larger
// than the inline buffer lives on the heap, zeroed like any other.
TEST(NativeCall, ParameterBlocksConstructStringsAndHoldLargeBlocks)
{
    // These functions are put together by hand, since the test needs parameter types of its own
    // choosing. They are declared outside the loop and so outlive the blocks laid out from them.
    UFunction WithText("WithText", nullptr, FUNC_None);
    WithText.AddParam(ObjectRegistration::MakeProperty<FString>("Text", 0, CPF_Parm));
    WithText.AddParam(ObjectRegistration::MakeProperty<int32>("Count", 0, CPF_Parm));
    UFunction Large("Large", nullptr, FUNC_None);
    Large.AddParam(ObjectRegistration::MakeProperty<float[100]>("Samples", 0, CPF_Parm));
    // The second round comes after the first has filled its blocks with text and ones. A block
    // that reused that memory without clearing it would fail the checks for empty and zero.
    for (int Round = 0; Round < 2; ++Round)
    {
        FParamBlock Text(&WithText);
        EXPECT_TRUE(Text.Get<FString>("Text").empty());
        EXPECT_EQ(Text.Get<int32>("Count"), 0);
        Text.Get<FString>("Text") = "longer than any small-string buffer, so it owns heap memory";

        FParamBlock Samples(&Large);
        auto* Values = static_cast<float*>(Samples.GetValuePtr(*Large.FindParam("Samples")));
        EXPECT_TRUE(std::all_of(Values, Values + 100, [](float V) { return V == 0.f; }));
        std::fill(Values, Values + 100, 1.f);
    }
}

TEST(NativeCall, ByReferenceInOutAndConstMemberWithResult)
{
    FParamBlock Accumulate(Find("Accumulate"));
    Accumulate.Get<float>("Total") = 1.5f;
    Accumulate.Get<float>("Amount") = 2.f;
    GetDefault<UTestThing>()->ProcessEvent(Find("Accumulate"), Accumulate.GetData());
    // Total is read and written in the same slot: 1.5 + 2 = 3.5.
    EXPECT_FLOAT_EQ(Accumulate.Get<float>("Total"), 3.5f);

    auto* Thing = NewObject<UTestThing>();
    Thing->Weight = 4.f;
    FParamBlock Scaled(Find("Scaled"));
    Scaled.Get<float>("Factor") = 0.5f;
    Thing->ProcessEvent(Find("Scaled"), Scaled.GetData());
    // A result is stored in the block under the name ReturnValue, here 4 * 0.5 = 2.
    EXPECT_FLOAT_EQ(Scaled.Get<float>("ReturnValue"), 2.f);
}

TEST(NativeCall, ParameterFlagsFollowTheSignature)
{
    const UFunction* Split = Find("Split");
    EXPECT_TRUE(Split->HasAllFunctionFlags(FUNC_Native | FUNC_Static | FUNC_Final | FUNC_Public |
                                           FUNC_BlueprintPure | FUNC_BlueprintCallable | FUNC_HasOutParms));
    const auto& P = Split->GetParams();
    ASSERT_EQ(P.size(), 3u);
    EXPECT_EQ(P[0]->GetName(), "Seconds");
    // Compares the whole set of flags, so a stray output or return flag on a plain input fails
    // too.
    EXPECT_EQ(P[0]->GetPropertyFlags(), CPF_Parm | CPF_IsPlainOldData | CPF_ZeroConstructor);
    EXPECT_TRUE(P[1]->IsOutputParm());
    // A pure output takes no value from the caller, unlike Total below, which carries both flags.
    EXPECT_FALSE(P[1]->IsInputParm());

    const FProperty* Total = Find("Accumulate")->FindParam("Total");
    EXPECT_TRUE(Total->IsInputParm() && Total->IsOutputParm()) << "a by-reference parameter goes in and out";

    const UFunction* Scaled = Find("Scaled");
    EXPECT_TRUE(Scaled->HasAnyFunctionFlags(FUNC_Const));
    EXPECT_FALSE(Scaled->HasAnyFunctionFlags(FUNC_Static));
    ASSERT_NE(Scaled->GetReturnProperty(), nullptr);
    EXPECT_TRUE(Scaled->GetReturnProperty()->HasAllPropertyFlags(CPF_Parm | CPF_OutParm | CPF_ReturnParm));

    const UFunction* Poke = Find("Poke");
    EXPECT_TRUE(Poke->HasAllFunctionFlags(FUNC_Native | FUNC_Event | FUNC_BlueprintEvent));
    EXPECT_FALSE(Poke->HasAnyFunctionFlags(FUNC_Final)) << "events can be overridden";
}

TEST(Dispatch, ScriptOverrideWinsAndOtherClassesReachTheNativeDefault)
{
    std::vector<int32> ScriptPokes;
    auto Result =
        ScriptClass::CreateScriptClass(UTestThing::StaticClass(), "ScriptPokedThing",
                                       {{"Poke", [&ScriptPokes](UObject*, UFunction* F, void* Parms) {
                                             // The handler gets the raw parameter block, so it
                                             // finds the value's place through the function's own
                                             // parameter and does not assume an offset.
                                             ScriptPokes.push_back(*static_cast<int32*>(
                                                 F->FindParam("Strength")->ContainerPtrToValuePtr(Parms)));
                                         }}});
    ASSERT_TRUE(Result.IsOk()) << Result.GetError().Message;
    ASSERT_TRUE(Result.IsOk()) << Result.GetError().Message;
    EXPECT_TRUE(Result.GetValue()->IsChildOf(UTestThing::StaticClass()));
    EXPECT_TRUE(Result.GetValue()->IsScriptClass());

    auto* Scripted = NewObject<UTestThing>(nullptr, Result.GetValue());
    auto* Plain = NewObject<UTestThing>();
    EXPECT_EQ(Scripted->GetClass(), Result.GetValue());

    for (UTestThing* Thing : {Scripted, Plain})
    {
        // The lookup goes through the object, so the scripted one gets its override and the plain
        // one the native event.
        FParamBlock Parms(Thing->FindFunction("Poke"));
        Parms.Get<int32>("Strength") = Thing == Scripted ? 7 : 3;
        Thing->CallFunctionByName("Poke", Parms.GetData());
    }
    // One call with 7 reached the script and one with 3 reached the native body, with no overlap
    // between the two lists.
    EXPECT_EQ(ScriptPokes, std::vector<int32>{7});
    EXPECT_TRUE(Scripted->Pokes.empty()) << "the override did not call its parent";
    EXPECT_EQ(Plain->Pokes, std::vector<int32>{3});

    // A script's call to its parent runs the native default body.
    FParamBlock Parms(Scripted->FindFunction("Poke"));
    Parms.Get<int32>("Strength") = 9;
    // The override is passed in, and the call starts from there to reach the parent's version, so
    // the script body does not run again.
    EXPECT_TRUE(ScriptClass::CallSuper(Scripted, Scripted->FindFunction("Poke"), Parms.GetData()));
    EXPECT_EQ(Scripted->Pokes, std::vector<int32>{9});

    // An event without a body does nothing.
    Plain->CallFunctionByName("Ping", nullptr);
    // A name that no function has is passed over without an error.
    Plain->CallFunctionByName("NoSuchEvent", nullptr);
}

TEST(ScriptClasses, RefuseTakenNamesAndMakeNewFunctionsForUnknownNames)
{
    // Class names are registered without their prefix letter, so UTestThing already holds this
    // name.
    EXPECT_EQ(ScriptClass::CreateScriptClass(UTestThing::StaticClass(), "TestThing", {}).GetError().Kind,
              EErrorKind::Invalid);
    EXPECT_EQ(ScriptClass::CreateScriptClass(nullptr, "Orphan", {}).GetError().Kind, EErrorKind::NotFound);

    int32 Resumed = -1;
    // The parent has no function called OnMoveDone, so one is made for it instead of an override.
    auto Result = ScriptClass::CreateScriptClass(UTestThing::StaticClass(), "ScriptResumingThing",
                                                 {{"OnMoveDone", [&Resumed](UObject*, UFunction*, void* Parms)
                                                   { Resumed = *static_cast<int32*>(Parms); }}});
    ASSERT_TRUE(Result.IsOk()) << Result.GetError().Message;
    UFunction* Resume = Result.GetValue()->FindFunctionByName("OnMoveDone");
    ASSERT_NE(Resume, nullptr);
    ASSERT_EQ(Resume->NumParms(), 1);
    EXPECT_EQ(Resume->GetParams()[0]->GetName(), "Linkage");
    auto* Thing = NewObject<UTestThing>(nullptr, Result.GetValue());
    int32 Linkage = 42;
    // The address of one int32 serves as the whole block, because the function has a single
    // parameter and the handler reads it from the start.
    Thing->CallFunctionByName("OnMoveDone", &Linkage);
    EXPECT_EQ(Resumed, 42);
}

TEST(Lifetime, WeakReferencesAndReflectedReferencesClearOnDestroy)
{
    auto* Thing = NewObject<UTestThing>();
    auto* Part = NewObject<UTestPart>();
    Thing->Part = Part;
    Thing->WeakPart = Part;
    // The same part appears twice with a null between, to show that clearing keeps the array's
    // length and handles repeats.
    Thing->Parts = {Part, nullptr, Part};
    TWeakObjectPtr<UTestThing> WeakThing(Thing);

    Part->MarkPendingKill();
    EXPECT_EQ(Thing->WeakPart.Get(), nullptr) << "weak references notice at once";
    EXPECT_TRUE(IsGarbagePending());
    // At least one and not exactly one, since objects left by other tests may be collected in the
    // same pass.
    EXPECT_GE(CollectGarbage(), 1);
    // Plain pointers are cleared by the collection, through their reflected properties. A raw
    // pointer held outside reflection, such as the local Part, is not cleared and must not be used
    // from here on.
    EXPECT_EQ(Thing->Part, nullptr);
    EXPECT_EQ(Thing->Parts, (TArray<UTestPart*>{nullptr, nullptr, nullptr}));
    // Stale means that the reference once had an object, which sets it apart from one that was
    // never assigned.
    EXPECT_TRUE(Thing->WeakPart.IsStale());
    EXPECT_EQ(WeakThing.Get(), Thing);

    // A new object in the freed slot is not mistaken for the old one.
    auto* Other = NewObject<UTestPart>();
    EXPECT_EQ(Thing->WeakPart.Get(), nullptr);
    Other->MarkPendingKill();
    Thing->MarkPendingKill();
    CollectGarbage();
    EXPECT_EQ(WeakThing.Get(), nullptr);
}

TEST(Lifetime, DestroyingAnOuterTakesItsSubobjectsAlong)
{
    auto* Owner = NewObject<UTestOwner>();
    TWeakObjectPtr<UTestPart> Part(Owner->Part);
    ASSERT_TRUE(Part.IsValid());
    EXPECT_EQ(Part->GetOuter(), Owner);
    Owner->MarkPendingKill();
    // The owner and its part make two, though only the owner was marked.
    EXPECT_GE(CollectGarbage(), 2);
    EXPECT_FALSE(Part.IsValid());
}

TEST(Construction, DerivedClassReplacesADefaultSubobjectClass)
{
    auto* Plain = NewObject<UTestOwner>();
    // The derived class changes the type of the part, while its name and its default-subobject
    // flag stay as the base set them up.
    auto* Big = NewObject<UTestBigOwner>();
    EXPECT_EQ(Plain->Part->GetClass(), UTestPart::StaticClass());
    EXPECT_EQ(Big->Part->GetClass(), UTestBigPart::StaticClass());
    EXPECT_EQ(Big->Part->GetFName(), FName("Part"));
    EXPECT_TRUE(Big->Part->HasAnyFlags(RF_DefaultSubObject));
}

TEST(ConstructionDeathTest, LateSubobjectReplacementIsFatal)
{
    // The statement runs in a child process, so the fatal error ends that process and not the test
    // run. The text must match its error output.
    EXPECT_DEATH(NewObject<UTestLateOwner>(), "came after the base constructor ran");
}

TEST(Objects, NamesPathsAndIteration)
{
    auto* Thing = NewObject<UTestThing>(nullptr, nullptr, "Gadget");
    EXPECT_EQ(Thing->GetPathName(), "/Engine/Transient.Gadget");
    EXPECT_EQ(Thing->GetFullName(), "TestThing /Engine/Transient.Gadget");
    auto* Owner = NewObject<UTestOwner>(nullptr, nullptr, "Holder");
    // A subobject is joined to its owner with a colon, while a top-level object follows its
    // package with a dot.
    EXPECT_EQ(Owner->Part->GetPathName(), "/Engine/Transient.Holder:Part");
    EXPECT_TRUE(NewObject<UTestThing>()->GetName().starts_with("TestThing_"));

    int32 Found = 0;
    for (TObjectIterator<UTestThing> It; It; ++It)
    {
        EXPECT_FALSE(It->IsTemplate());
        // Counts just this object, because other things are alive too, such as the unnamed one
        // created above. Finding it once shows that the iterator neither skips nor repeats it.
        Found += *It == Thing ? 1 : 0;
    }
    EXPECT_EQ(Found, 1);
}
