// The career hub between the main menu and a game: fly a mission, customize the spaceship, the
// unlockables, the medals and the statistics, and BACK to the main menu. Each button opens its
// screen above the hub, which the hub shows again when that screen closes.
#pragma once

#include "game/frontend/gui/ContextMenu.h"

class MenuButton;
class TextLabel;
struct ProfileData;

// The current profile, or null without the game's global object.
ProfileData* currentCareerProfile();
// Without the "Superstar hero" unlockable switched on, a stored difficulty above 1 becomes 1.
void limitDifficultyToUnlocked(ProfileData& profile);
// A career screen's title: white, in the medium font, centred on the position.
TextLabel* makeScreenTitle(const V3& position, const UString& text);
// A label wider than `limit` at its scale is scaled down uniformly to that width.
void fitLabelToWidth(TextLabel& label, float limit);
// Reads and clears a button's click.
bool takeButtonClick(MenuButton* button);

class ContextStartGame : public ContextMenu
{
public:
    static constexpr float BACK_INSET = 80.0f;
    static constexpr int BACK_WIDTH = 160;

    ContextStartGame();

    void tickContents(double time, double dt) override;

    MenuButton* flyMissionButton = nullptr;
    MenuButton* customizeButton = nullptr;
    MenuButton* medalsButton = nullptr;
    MenuButton* statisticsButton = nullptr;
    MenuButton* unlockablesButton = nullptr;
};
