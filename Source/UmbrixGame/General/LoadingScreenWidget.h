#pragma once

// SLoadingScreenWidget: the game's level loading screen: a throbber centred in a vertical box,
// visible while the level loads and collapsed once the movie player reports loading finished.
// Its visibility query runs on the loading thread while the screen is drawn there.

#include "Engine/UI/CompoundWidget.h"

class SLoadingScreenWidget : public SCompoundWidget
{
public:
    static constexpr const char* WidgetTypeName = "SLoadingScreenWidget";

    void Construct();

    // Collapsed once loading has finished, Visible before. Reads only the movie player's
    // loading-finished state, so any thread may ask.
    EVisibility GetLoadingIndicatorVisibility() const;
};
