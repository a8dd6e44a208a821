#pragma once

// The reflection registry: every class, record and enum, found by full path
// ("/Script/UmbrixGame.LiftBase") or by registered short name ("LiftBase"), ignoring case.
// Unknown names give null. Libraries enter their types at static initialisation as deferred
// registrations; ProcessNewlyLoadedObjects constructs them (and their class default objects)
// in the order they were queued. Lookups process pending registrations first.

#include "Engine/Core/Name.h"

#include <memory>
#include <vector>

class UClass;
class UEnum;
class UField;
class UScriptStruct;

namespace Registry
{
UClass* FindClass(std::string_view NameOrPath);
UScriptStruct* FindStruct(std::string_view NameOrPath);
UEnum* FindEnum(std::string_view NameOrPath);

// Every registered type, in registration order.
const std::vector<UClass*>& GetAllClasses();
const std::vector<UScriptStruct*>& GetAllStructs();
const std::vector<UEnum*>& GetAllEnums();

// Registration (the class builders and script classes call these). A path that is already
// registered is a programmer's mistake and stops the process.
void AddClass(std::unique_ptr<UClass> Class);
void AddStruct(std::unique_ptr<UScriptStruct> Struct);
void AddEnum(std::unique_ptr<UEnum> Enum);
// Whether a class, record or enum already has that short name.
bool IsNameTaken(std::string_view ShortName);

// Deferred registration at static initialisation: a native name and the function that
// constructs the type.
struct FDeferredEntry
{
    const char* NativeName;
    void (*Construct)();
};
void DeferClassRegistration(const char* NativeName, void (*Construct)());
void DeferStructRegistration(const char* NativeName, void (*Construct)());
// Names the engine interns at start-up for later lookups (script event names).
void DeferNameRegistration(const char* Name);

// Constructs every queued type, then every queued class's default object. Safe to call again:
// only new entries are processed.
void ProcessNewlyLoadedObjects();
} // namespace Registry
