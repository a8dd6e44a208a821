/*
 * Registers the agent selector struct, exposing its bit word for editing.
 */
#include "Engine/AI/NavAgentSelector.h"

IMPLEMENT_USTRUCT(FNavAgentSelector, "/Script/Engine")

void FNavAgentSelector::RegisterReflection(TStructBuilder<FNavAgentSelector>& B)
{
    UMBRIX_PROPERTY(B, PackedBits, CPF_Edit);
}
