// The testers' comment dialog of the evaluation build, shown over the frozen game like the pause
// menu: a panel to type a comment into, "Send comment" and Cancel. Sending saves a JPEG of the
// screen (the game with the typed comment) in the user data folder, closes the network traffic
// log and uploads both to our web server as a multipart form, on a worker thread whose reply is
// not read. The upload address is the setting "betaCommentServer" of the section "Online" (an
// https address, no default); while it is unset only the screenshot is kept and the traffic log
// goes on.
//
// The form's parts, in order:
//   platform, gameName, gameVersion, gamePatch   the standard fields
//   id          the installation id as 8 lower-case hex digits
//   screenshot  file "W<wave, 3 digits>.KZ5.0.01BETA.betacomment.jpg", the JPEG's bytes
//   netTraffic  file "W<wave, 3 digits>.KZ5.0.01BETA.net", the traffic log's bytes
#pragma once

#include "game/frontend/gui/ContextMenu.h"

#include <memory>
#include <string>

class HttpFormPost;
class MenuButton;

class BetaCommentOverlay : public ContextGameMenu
{
    ZEQ_DECLARE_CLASS();

public:
    static constexpr uint32_t CLASS_ID = 0x5ceee251u;
    static constexpr const UChar* UPLOAD_PATH = u"/kz4/betacommentupload.php";
    // Layout in screen units, for a screen at least 620 units high; on a lower one the whole
    // layout moves down so that the panel's top edge stays TOP_MARGIN below the screen's.
    static constexpr float PANEL_Y = 150.0f;
    static constexpr float PANEL_WIDTH = 700.0f;
    static constexpr float PANEL_HEIGHT = 300.0f;
    static constexpr float BUTTON_X = 150.0f;
    static constexpr float BUTTON_Y = 50.0f;
    static constexpr float FIRST_LINE_Y = 250.0f;
    static constexpr float TOP_MARGIN = 10.0f;
    // The comment wraps at this fraction of the screen's width.
    static constexpr float WRAP_FRACTION = 0.75f;
    // The HUD line the outcome is shown on, and for how long.
    static constexpr int32_t MESSENGER = 3;
    static constexpr float THANKS_DURATION = 2.0f;
    static constexpr float SAVED_DURATION = 4.0f;
    // A file larger than this is sent empty rather than read whole.
    static constexpr int64_t MAX_PART_BYTES = 64 << 20;

    BetaCommentOverlay();

    void tickContents(double time, double dt) override;
    void renderContents() override;

    // Whether a character may be typed into the comment: the space and 0x21 to 0x7D except "`".
    static bool isCommentCharacter(uint16_t c);
    // The names of one wave's upload: "W007.KZ5.0.01BETA".
    static UString baseName(int32_t wave);
    // The upload address from the settings: empty when unset or not https (which is logged).
    static UString uploadServer();

    // Saves the screenshot and, with an upload address, closes the traffic log and starts the
    // upload. False when there was no address, so only the screenshot was kept.
    bool uploadComment();
    void updateTextLines();
    // How far the layout moves down to fit the screen (0 or negative).
    float layoutShift() const;

    ZeqBase* textLines = nullptr;
    MenuButton* sendButton = nullptr;
    MenuButton* cancelButton = nullptr;
    UString text;
    // The last upload; it lives on with its worker when the dialog closes.
    std::shared_ptr<HttpFormPost> request;
    // The screenshot's name in the user data folder.
    UString screenshotName;
    // Certificates to trust for the upload instead of the system's (empty: the system's).
    std::string caFile;
};
