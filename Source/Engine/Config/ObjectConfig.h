#pragma once

// Loading and saving an object's configuration properties (flag CPF_Config), generically over
// its reflected properties: in the file of its class's config name, in the section named by its
// class path ("/Script/UmbrixGame.UmbrixGameUserSettings"), one key per property named like it.
//
//   a value              Name=Value
//   a fixed array        Name[0]=Value ... Name[N-1]=Value
//   a dynamic array      +Name=Value, one line per element ("!Name=ClearArray" when empty)
//
// Values use the text forms of Config/PropertyText.h. Every config property is written on each
// save, whether or not it equals its default. A value that cannot be read is reported with its
// file and line and leaves the property as it was; a dynamic array keeps the elements it could
// read.

#include "Engine/Config/ConfigResult.h"
#include "Engine/Core/Name.h"

class UObject;

namespace ObjectConfig
{
// The section an object's config properties live in: its class's path.
FString GetConfigSection(const UObject& Object);

// Reads the config properties of Object that the files have; the others keep their values.
FConfigResult LoadConfig(UObject& Object);
// Writes every config property of Object into the user's file of its class's config name.
FConfigResult SaveConfig(const UObject& Object);

// The same with an explicit config name and section.
FConfigResult LoadConfig(UObject& Object, FName ConfigName, const FString& Section);
FConfigResult SaveConfig(const UObject& Object, FName ConfigName, const FString& Section);
} // namespace ObjectConfig
