#include "LargeInputs.h"

#include <functional>

namespace
{
constexpr size_t Budget = 16u * 1024u * 1024u - 64u; // bytes, under the readers' limit

// Head + entries made by Entry(0), Entry(1), ... separated by Separator while they fit + Tail.
FString Fill(const FString& Head, const char* Separator, const std::function<FString(int64)>& Entry,
             const FString& Tail)
{
    FString Text = Head;
    for (int64 I = 0;; ++I)
    {
        FString Next = (I == 0 ? "" : Separator) + Entry(I);
        if (Text.size() + Next.size() + Tail.size() > Budget)
        {
            break;
        }
        Text += Next;
    }
    return Text + Tail;
}
} // namespace

const char* const LargeInputs::Floor = R"("boxes": [{"center": [0, 0, -50], "extent": [1000, 1000, 50]}])";

const FString& LargeInputs::Level(ELevel Kind)
{
    static const FString Levels[] = {
        Fill(
            FString(R"({"name": "Modes", )") + Floor + R"(, "displayModes": [)" + "\n  ", ",\n  ",
            [](int64 I)
            {
                return R"({"width": )" + std::to_string(640 + I % 9000) + R"(, "height": )" +
                       std::to_string(480 + I % 7000) + R"(, "refreshRate": )" +
                       std::to_string(30 + I % 200) + "}";
            },
            "\n]}\n"),
        Fill(
            FString(R"({"name": "Sounds", )") + Floor + R"(, "soundClasses": [)" + "\n  ", ",\n  ",
            [](int64 I) {
                return "\"/Game/Audio/SFX/Explosions/Large/SFX_Explosion_Variant_" + std::to_string(I) + "\"";
            },
            "\n]}\n"),
        Fill(
            FString(R"({"name": "Actors", )") + Floor + R"(, "actors": [)" + "\n  ", ",\n  ",
            [](int64 I)
            {
                return R"({"name": "Crate)" + std::to_string(I) + R"(", "class": "Actor", "location": [)" +
                       std::to_string(I % 5000 * 10) + ", " + std::to_string(I / 5000 * 10) +
                       R"(, 20], "rotation": [0, )" + std::to_string(I % 360) +
                       R"(, 0], "properties": {"bFindCameraComponentWhenViewTarget": )" +
                       (I % 2 ? "false" : "true") + "}}";
            },
            "\n]}\n"),
    };
    return Levels[static_cast<int64>(Kind)];
}

const char* LargeInputs::LevelName(ELevel Kind)
{
    static const char* const Names[] = {"displayModes", "soundClasses", "actors"};
    return Names[static_cast<int64>(Kind)];
}

const FString& LargeInputs::Ini(EIni Kind)
{
    static const FString Files[] = {
        Fill(
            "[/Script/Engine.InputSettings]\n", "",
            [](int64 I)
            {
                return "+ActionMappings=(ActionName=\"Action" + std::to_string(I) +
                       "\",Key=SpaceBar,bShift=False,bCtrl=False,bAlt=False,bCmd=False)\n";
            },
            ""),
        Fill(
            "[/Script/UmbrixGame.UmbrixGameUserSettings]\nFieldOfView=105.0\nbInvertYAxis=False\n", "",
            [](int64 I)
            {
                const FString N = std::to_string(I);
                return "[/Script/Other.Section" + N + "]\nValueA=1.5\nValueB=(X=1,Y=2,Z=3)\n+List=Element" +
                       N + "\n";
            },
            ""),
    };
    return Files[static_cast<int64>(Kind)];
}

const char* LargeInputs::IniFileName(EIni Kind)
{
    return Kind == EIni::Input ? "Input.ini" : "GameUserSettings.ini";
}
