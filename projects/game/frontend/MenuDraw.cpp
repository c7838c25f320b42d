// The main menu's drawing: the picture, the texts of the side buttons and of the current screen,
// the arrows and the cursor, all placed on the 1024 x 768 layout and scaled to the back buffer.
#include <cstdio>
#include <string>

#include "engine/core/RenderDevice.h"
#include "engine/core/TextureResource.h"
#include "engine/core/VertexBuffers.h"
#include "engine/font/BitmapFont.h"
#include "platform/d3d9/Direct3D9.h"
#include "projects/game/frontend/MenuState.h"
#include "projects/game/frontend/RankingThread.h"
#include "projects/game/menus/HelpState.h"
#include "projects/game/menus/SurfaceResource.h"
#include "projects/game/player/ProfileRecord.h"

namespace {

// Colours are 0xAARRGGBB: Normal is white at alpha 200 of 255 and Disabled a grey at 150, so the
// menu picture shows through both once blending is on.
constexpr DWORD Normal = 0xC8FFFFFFu;
constexpr DWORD Highlight = 0xFFFFE1B9u;
constexpr DWORD Disabled = 0x969B9B9Bu;
constexpr DWORD Selected = 0xFFFFC837u;
constexpr DWORD PlaceLine = 0xFFFFC832u;
constexpr DWORD NameField = 0x96000000u;
constexpr DWORD White = 0xFFFFFFFFu;
constexpr std::uint8_t TextPage = 1;
constexpr int Left = 0, Centred = 1, Right = 2;

// The factors from the layout to the back buffer are taken per axis: 1280 x 960 gives 1.25 for
// both, while 1920 x 1080 gives 1.875 and 1.40625, which stretches the layout sideways.
float Sx() { return static_cast<float>(GetScreenWidth()) / 1024.0f; }
float Sy() { return static_cast<float>(GetScreenHeight()) / 768.0f; }

// "name(n)" for a name the ranking numbered 2 or more, else the name; the name's bytes as stored.
std::string NameWithNumber(const ProfileRecord& profile) {
    std::string text = profile.name;
    // "Pilot" with number 2 becomes "Pilot(2)"; numbers 0 and 1 leave the name bare.
    if (profile.Name_num >= 2) text += "(" + std::to_string(profile.Name_num) + ")";
    return text;
}

void BindQuads(IDirect3DDevice9* device, TextureResource* texture) {
    device->SetFVF(ScreenVertexFVF);
    device->SetStreamSource(0, QuadVertexBuffer::Instance()->buffer, 0, sizeof(ScreenVertex));
    device->SetTexture(0, texture ? texture->texture : nullptr);
}

// A quad on the layout from (x0, y0) to (x1, y1); flipped pictures run v from 1.0 to 0.5.
void Arrow(float x0, float y0, float x1, float y1, DWORD colour, bool flipped) {
    // Both directions use the lower left quarter of the texture, u 0 to 0.5 and v 0.5 to 1.
    // Swapping the two v ends turns the picture upside down, so one picture serves for both
    // arrows.
    DrawScreenQuad(x0 * Sx(), y0 * Sy(), x1 * Sx(), y1 * Sy(), colour, 0.0f, flipped ? 1.0f : 0.5f, 0.5f,
                   flipped ? 0.5f : 1.0f);
}

}  // namespace

void MenuState::Print(const char* text, float x, float y, std::uint32_t colour, bool large, int align,
                      std::int32_t length) {
    if (!font) return;
    // The font reads up to the terminating zero for length 0; a stored name of length 0 prints nothing.
    if (length == 0 && text[0] == 0) return;
    // The text size follows the screen width alone; Sy affects only the position.
    const float scale = large ? 1.25f * Sx() : Sx();
    const float px = x * Sx(), py = y * Sy();
    if (align == Left) font->PrintScaled(px, py, text, length, colour, scale, TextPage);
    if (align == Centred) font->PrintScaledCentred(px, py, text, length, colour, scale, TextPage);
    if (align == Right) font->PrintScaledRightAligned(px, py, text, length, colour, scale, TextPage);
}

// Paints from back to front: picture, name field, texts, arrows, cursor. The texture on stage 0
// changes between these groups, so a new draw call belongs in the group whose texture it uses.
bool MenuState::Draw() {
    if (!g_MenuVisible) return true;
    IDirect3DDevice9* device = GetDevice();
    if (!device) return true;
    DrawFullScreenPicture(menuPicture);
    BindQuads(device, nullptr);
    if (screen == MenuScreen::NewProfile) {
        DrawScreenQuad(168 * Sx(), 322 * Sy(), 568 * Sx(), 358 * Sy(), NameField, 0, 0, 0, 0);
    }
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    if (font) device->SetTexture(0, font->texture);
    Print("Full Ver. 1.2", 1015, 730, Disabled, false, Right);
    DrawSideButtons();
    switch (screen) {
    case MenuScreen::Profiles:
        DrawProfiles();
        break;
    case MenuScreen::NewProfile:
        DrawNewProfile();
        break;
    case MenuScreen::StartGame:
        DrawStartGame();
        break;
    case MenuScreen::Credits:
        DrawCredits();
        break;
    case MenuScreen::UploadResult:
        DrawUploadResult();
        break;
    default:
        break;
    }
    // Asked once for the whole frame, so that the waiting text and the cursor picture cannot both
    // appear if the worker finishes in between.
    const bool waiting = WorkerRunning();
    if (waiting && font) {
        const float scale = 1.25f * Sx();
        // Calls the font directly because cursorX and cursorY are already back buffer pixels;
        // Print would scale them a second time.
        font->PrintScaledCentred(cursorX, cursorY, "WAIT ...", 0, Normal, scale, TextPage);
    }
    // The texts have to be finished by now, since this replaces the font's texture on stage 0.
    BindQuads(device, guiTexture);
    DrawArrows();
    if (!waiting) {
        // The cursor is the upper left quarter of the texture, drawn last so that nothing in the
        // menu covers it.
        DrawScreenQuad(cursorX, cursorY, cursorX + 32 * Sx(), cursorY + 32 * Sy(), White, 0.0f, 0.0f, 0.5f, 0.5f);
    }
    return true;
}

void MenuState::DrawSideButtons() {
    struct Side {
        const char* text;
        MenuRect rect;
        float y;
    };
    const Side sides[] = {{"START", MenuButton::Start, 233},
                          {"CREDITS", MenuButton::Credits, 282},
                          {"HELP", MenuButton::Help, 332},
                          {"EXIT", MenuButton::Exit, 382}};
    // START is live in two places: on the profile list when a profile is selected, and on the
    // start screen when stage is 0 or more. Elsewhere it is drawn dimmed and ignores the cursor.
    const bool startEnabled =
        (screen == MenuScreen::Profiles && CurrentProfile()) || (screen == MenuScreen::StartGame && stage >= 0);
    for (const Side& side : sides) {
        // START is recognised by the top of its rectangle, so the other three rectangles must have
        // different tops.
        const bool isStart = side.rect.top == MenuButton::Start.top;
        if (isStart && !startEnabled) {
            Print(side.text, 847, side.y, Disabled, false, Centred);
        } else if (Hovered(side.rect)) {
            // Hovered text is 1.25 times as large, and moving it up 4 layout units offsets part of
            // the growth: START goes from 233 to 229.
            Print(side.text, 847, side.y - 4, Highlight, true, Centred);
        } else {
            Print(side.text, 847, side.y, Normal, false, Centred);
        }
    }
}

void MenuState::DrawProfiles() {
    const bool selected = CurrentProfile() != nullptr;
    Print("Profile Name", 66, 195, Highlight, false, Left);
    Print("Diff. Level", 360, 195, Highlight, false, Left);
    Print("Score", 650, 195, Highlight, false, Right);
    Print("NEW", 66, 688, Hovered(MenuButton::New) ? Highlight : Normal, false, Left);
    Print("DELETE", 146, 688, !selected ? Disabled : Hovered(MenuButton::Delete) ? Highlight : Normal, false, Left);
    Print("UPLOAD", 650, 688, !selected ? Disabled : Hovered(MenuButton::Upload) ? Highlight : Normal, false, Right);
    const std::int32_t count = static_cast<std::int32_t>(g_Profiles.size());
    char text[32];
    // k counts rows on the screen and index counts profiles: with firstRow 5, row 2 shows profile
    // 7 at y 302. Hovering is tested by row and selection by index, and selection wins when both
    // apply.
    for (std::int32_t k = 0; k < VisibleProfileRows && firstRow + k < count; ++k) {
        const std::int32_t index = firstRow + k;
        const ProfileRecord& profile = g_Profiles[static_cast<std::size_t>(index)];
        const float y = 240.0f + 31.0f * k;
        const DWORD colour = index == g_CurrentProfile            ? Selected
                             : Hovered(MenuButton::ProfileRow(k)) ? Highlight
                                                                  : Normal;
        const std::string name = NameWithNumber(profile);
        Print(name.c_str(), 66, y, colour, false, Left, static_cast<std::int32_t>(name.size()));
        // Both values count from 0 and are shown from 1: best difficulty 1 and best stage 2 print
        // as "2 (3)".
        std::snprintf(text, sizeof(text), "%d (%d)", profile.bestDifficulty + 1, profile.bestStage + 1);
        Print(text, 390, y, colour, false, Left);
        std::snprintf(text, sizeof(text), "%d", profile.score);
        Print(text, 650, y, colour, false, Right);
    }
}

void MenuState::DrawNewProfile() {
    Print("New Profile", 368, 195, Highlight, false, Centred);
    Print("Enter Name", 368, 270, Highlight, true, Centred);
    // typedLength bounds the copy, so typedName need not end in a zero. The underscore serves as a
    // caret and keeps the text from being empty before anything is typed.
    const std::string shown = std::string(typedName, static_cast<std::size_t>(typedLength)) + "_";
    Print(shown.c_str(), 368, 325, Normal, false, Centred);
    if (messageTimer > 0.0f) {
        std::string message;
        // An empty serverCheckName selects the message about a profile already in the list;
        // otherwise the message gives the server's answer, or the failed connection when
        // rankingSuccess is false.
        if (serverCheckName.empty()) {
            const std::string found = foundProfile >= 0 && foundProfile < static_cast<std::int32_t>(g_Profiles.size())
                                          ? g_Profiles[static_cast<std::size_t>(foundProfile)].name
                                          : std::string(typedName, static_cast<std::size_t>(typedLength));
            message = "You already have a profile '" + found + "'";
        } else if (rankingSuccess) {
            message = serverCheckName + (nameUnique ? " is unique on server" : " is not unique on server");
        } else {
            message = "Could not connect to " + ServerName();
        }
        DWORD colour = White;
        if (messageTimer < 1.0f) {
            // Below 1.0 the alpha falls with the timer: at 0.25 the product 0.75 * 255 is cut to
            // 191, which leaves alpha 64.
            const int alpha = 255 - static_cast<int>((1.0f - messageTimer) * 255.0f);
            colour = (static_cast<DWORD>(alpha & 0xFF) << 24) | 0x00FFFFFFu;
        }
        Print(message.c_str(), 368, 385, colour, false, Centred, static_cast<std::int32_t>(message.size()));
    }
    const bool named = typedLength > 0;
    Print("IS NAME UNIQUE?", 368, 688,
          !named                              ? Disabled
          : Hovered(MenuButton::IsNameUnique) ? Highlight
                                              : Normal,
          false, Centred);
    Print("ACCEPT", 66, 688, !named ? Disabled : Hovered(MenuButton::Accept) ? Highlight : Normal, false, Left);
    Print("CANCEL", 650, 688, Hovered(MenuButton::Cancel) ? Highlight : Normal, false, Right);
}

void MenuState::DrawStartGame() {
    const ProfileRecord* profile = CurrentProfile();
    // Without a profile the first difficulty counts as the best. DrawArrows uses the same
    // fallback, so both arrows are dimmed there at difficulty 0.
    const int best = profile ? profile->bestDifficulty : 0;
    char text[64];
    Print("Start Game", 368, 195, Highlight, false, Centred);
    std::snprintf(text, sizeof(text), "Select Difficulty ( Max Achieved: %d )", best + 1);
    Print(text, 368, 270, Highlight, true, Centred);
    std::snprintf(text, sizeof(text), "%d", difficulty + 1);
    Print(text, 368, 325, Normal, false, Centred);
    Print("Select Stage To Start From", 368, 425, Highlight, true, Centred);
    const char* const lines[4] = {"Stage 1 - Nebula", "Stage 2 - Bio", "Stage 3 - Warp", "Stage 4 - Ion Storm"};
    for (std::int32_t s = 0; s < 4; ++s) {
        // The first test that holds wins: the chosen stage keeps its colour under the cursor, and
        // a stage that StageAllowed refuses does not light up.
        const DWORD colour = s == stage                          ? Selected
                             : !StageAllowed(s)                  ? Disabled
                             : Hovered(MenuButton::StageLine(s)) ? Highlight
                                                                 : Normal;
        Print(lines[s], 368, 480.0f + 30.0f * s, colour, false, Centred);
    }
}

void MenuState::DrawCredits() {
    Print("Credits", 368, 195, Highlight, false, Centred);
    Print("Harrowdeep Interactive", 368, 270, Highlight, true, Centred);
    Print("Programming - Maren Oskvik", 368, 308, Normal, false, Centred);
    Print("Art and Music - Teodor Lindqvist", 368, 338, Normal, false, Centred);
    Print("Visit us on the web", 368, 425, Normal, false, Centred);
    // Of the lines drawn here, only the address reacts to the cursor.
    Print(makerWebAddress.c_str(), 368, 455, Hovered(MenuButton::MakerLink) ? Highlight : Normal, false, Centred);
}

void MenuState::DrawUploadResult() {
    Print("Upload Result", 368, 195, Highlight, false, Centred);
    Print(rankingSuccess ? "Upload Successful" : "Upload Unsuccessful", 368, 270, Highlight, true, Centred);
    if (rankingSuccess) {
        const ProfileRecord* profile = CurrentProfile();
        // With no current profile the name is left blank. A profile numbered 3 appears as
        // "Pilot(3)", the same form as in the profile list.
        const std::string line = "Your server name is " + (profile ? NameWithNumber(*profile) : std::string());
        Print(line.c_str(), 368, 325, Normal, false, Centred, static_cast<std::int32_t>(line.size()));
        Print("Click below to visit the ranking site", 368, 375, Normal, false, Centred);
        Print(rankingSiteAddress.c_str(), 368, 405, Hovered(MenuButton::RankingLink) ? Highlight : Normal, false,
              Centred);
        char text[64];
        std::snprintf(text, sizeof(text), "Your Place in the Online Ranking: %d", rankingPlace);
        Print(text, 368, 475, PlaceLine, false, Centred);
    } else {
        const std::string line = "Could not connect to " + ServerName();
        Print(line.c_str(), 368, 325, Normal, false, Centred);
        Print("Please check your internet connection", 368, 375, Normal, false, Centred);
        Print("and try again later...", 368, 405, Normal, false, Centred);
    }
    Print("Click Mouse LB or hit ESC to return", 368, 570, Normal, false, Centred);
}

// Only the profile list and the start screen have arrows. They need the texture Draw binds just
// before this call, because Arrow itself binds none.
void MenuState::DrawArrows() {
    if (screen == MenuScreen::Profiles) {
        // Both arrows share one colour, which depends on whether the list is longer than the
        // visible rows and not on the current firstRow.
        const DWORD colour = g_Profiles.size() > static_cast<std::size_t>(VisibleProfileRows) ? White : Disabled;
        Arrow(666, 197, 698, 227, colour, false);
        Arrow(666, 692, 698, 722, colour, true);
    } else if (screen == MenuScreen::StartGame) {
        const ProfileRecord* profile = CurrentProfile();
        const int best = profile ? profile->bestDifficulty : 0;
        // Each arrow dims at its own end of the range from 0 to best: with best 2, difficulty 2
        // dims this one and leaves the other white.
        Arrow(438, 325, 470, 357, difficulty < best ? White : Disabled, false);
        Arrow(268, 325, 300, 357, difficulty > 0 ? White : Disabled, true);
    }
}
