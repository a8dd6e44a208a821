/*
 * Builds a loading screen whose throbber asks the movie player for its state instead of being told
 * when loading ends.
 */
#include "UmbrixGame/General/LoadingScreenWidget.h"

#include "Engine/UI/MoviePlayer.h"
#include "Engine/UI/Throbber.h"
#include "Engine/UI/VerticalBox.h"

void SLoadingScreenWidget::Construct()
{
    std::shared_ptr<SThrobber> Throbber = SNew<SThrobber>();
    // Binds the query, not its present result, so no code here has to hide the throbber later.
    Throbber->SetVisibility(TAttribute<EVisibility>::Create(
        SharedThis(this), &SLoadingScreenWidget::GetLoadingIndicatorVisibility));

    std::shared_ptr<SVerticalBox> Box = SNew<SVerticalBox>();
    Box->AddSlot().HAlign(HAlign_Center).VAlign(VAlign_Center)[Throbber];
    ChildSlot[Box];
}

EVisibility SLoadingScreenWidget::GetLoadingIndicatorVisibility() const
{
    return GetMoviePlayer()->IsLoadingFinished() ? EVisibility::Collapsed : EVisibility::Visible;
}
