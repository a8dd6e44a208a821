/*
 * Gives each visibility the name shown in the widget tree dump.
 */
#include "Engine/UI/Visibility.h"

const char* LexToString(EVisibility Visibility)
{
    switch (Visibility)
    {
    case EVisibility::Visible:
        return "Visible";
    case EVisibility::Collapsed:
        return "Collapsed";
    case EVisibility::Hidden:
        return "Hidden";
    case EVisibility::HitTestInvisible:
        return "HitTestInvisible";
    case EVisibility::SelfHitTestInvisible:
        return "SelfHitTestInvisible";
    }
    // With no default case above, compilers can warn about an enumerator that has no name.
    return "?";
}
