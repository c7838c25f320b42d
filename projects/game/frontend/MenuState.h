// The main menu: five screens over a full-screen picture, driven by a drawn mouse cursor, left
// clicks on rectangular buttons and a few keys. On it the player makes, selects, deletes and
// uploads profiles, reads the help and the credits, chooses the difficulty and the first stage and
// starts play, which replaces the menu with the stage's background and the stage.
//
// Layout: every place is given on a 1024 x 768 screen; x is scaled by the screen width / 1024 and
// y by the height / 768. A button is hit when the cursor lies strictly inside its rectangle and
// the left button went down in this frame.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/State.h"
#include "projects/game/frontend/RankingConfig.h"

struct SurfaceResource;
struct SoundEffectResource;
struct TextureResource;
struct ProfileRecord;
class BitmapFont;
class MusicStream;
class RankingThread;

namespace MenuScreen {
constexpr std::uint8_t Profiles = 0;
constexpr std::uint8_t Credits = 1;
constexpr std::uint8_t NewProfile = 4;
constexpr std::uint8_t StartGame = 5;
constexpr std::uint8_t UploadResult = 6;
}  // namespace MenuScreen

// A button's rectangle on the 1024 x 768 layout.
struct MenuRect {
    float left, top, right, bottom;
};

namespace MenuButton {
constexpr MenuRect Start{773, 230, 917, 272};
constexpr MenuRect Credits{773, 279, 917, 322};
constexpr MenuRect Help{773, 329, 917, 372};
constexpr MenuRect Exit{773, 379, 917, 420};
constexpr MenuRect New{66, 686, 115, 725};
constexpr MenuRect Delete{146, 686, 230, 725};
constexpr MenuRect Upload{565, 686, 650, 725};
constexpr MenuRect ScrollUp{666, 197, 698, 227};
constexpr MenuRect ScrollDown{666, 692, 698, 722};
constexpr MenuRect IsNameUnique{268, 686, 468, 725};
constexpr MenuRect Accept{66, 686, 145, 725};
constexpr MenuRect Cancel{565, 686, 650, 725};
constexpr MenuRect DifficultyUp{438, 325, 470, 357};
// Wider than the arrow drawn for it (268 to 300): a click just right of the arrow counts too.
constexpr MenuRect DifficultyDown{268, 325, 325, 357};
constexpr MenuRect MakerLink{180, 455, 556, 485};
constexpr MenuRect RankingLink{180, 405, 556, 435};
// Visible profile row k (0 .. 13).
constexpr MenuRect ProfileRow(std::int32_t k) { return {66, 240.0f + 31.0f * k, 650, 270.0f + 31.0f * k}; }
// Stage line s (0 .. 3).
constexpr MenuRect StageLine(std::int32_t s) { return {258, 480.0f + 30.0f * s, 478, 510.0f + 30.0f * s}; }
}  // namespace MenuButton

inline constexpr std::int32_t VisibleProfileRows = 14;
inline constexpr std::int32_t MaxTypedName = 14;

// The addresses the credits and the upload result show and open when "skyvorn.conf" names none
// (keys "home" and "ranking_site").
inline constexpr const char* DefaultMakerWebAddress = "http://www.harrowdeep.example";
inline constexpr const char* DefaultRankingSiteAddress = "http://ranking.harrowdeep.example";
inline constexpr const char* RankingSiteKey = "ranking_site";
inline constexpr const char* RankingPagePath = "/rank.php";

// Where the menu's destructor saves the profiles (the program's "save.dat"; tests point it elsewhere).
extern const char* g_MenuSaveFile;
// Opens a web address for the menu's links: the desktop's handler through ShellExecuteA (null:
// links open nothing).
extern void (*g_OpenWebAddress)(const char* address);

class MenuState : public State {
public:
    SurfaceResource* menuPicture = nullptr;
    SurfaceResource* helpPicture = nullptr;  // held so the help screen finds it cached
    SoundEffectResource* clickSound = nullptr;
    TextureResource* guiTexture = nullptr;  // cursor and arrows
    BitmapFont* font = nullptr;
    MusicStream* music = nullptr;
    float cursorX = 100.0f, cursorY = 100.0f;  // back-buffer pixels
    std::uint8_t screen = MenuScreen::Profiles;
    std::int32_t firstRow = 0;
    char typedName[16] = {};
    std::int32_t typedLength = 0;
    float messageTimer = -1.0f;
    std::int32_t foundProfile = -1;
    std::uint8_t difficulty = 0;
    std::string serverCheckName;
    std::uint8_t nameUnique = 0;
    std::uint8_t rankingSuccess = 0;
    std::int32_t rankingPlace = 0;
    std::int32_t stage = -1;
    std::unique_ptr<RankingThread> rankingThread;
    RankingConfig rankingConfig;     // from "skyvorn.conf"
    std::string makerWebAddress;     // the credits' link
    std::string rankingSiteAddress;  // the upload result's link (its page is RankingPagePath)

    // Takes its resources (any may be missing), plays the music, fades in.
    MenuState();
    // Waits for a running ranking worker, gives the resources back and saves the profiles.
    ~MenuState() override;
    MenuState(const MenuState&) = delete;
    MenuState& operator=(const MenuState&) = delete;

    // False when the menu has left the stack (START, HELP) or asked the program to end.
    bool Update(double dt, InputState* input) override;
    bool Draw() override;
    void OnDeviceReset() override;
    void OnActivate() override;
    void OnDeactivate() override;

    // Whether the stage index may be chosen at the chosen difficulty for the selected profile.
    bool StageAllowed(std::int32_t stageIndex) const;
    // The cursor lies strictly inside the rectangle, scaled to the screen.
    bool Hovered(const MenuRect& rect) const;
    // A ranking worker exists and runs.
    bool WorkerRunning() const;

private:
    void PlayClick();
    void SetLinearFilters();
    // firstRow within 0 .. max(0, count - 14) and the selected profile among the shown rows.
    void KeepSelectionInView();
    void ClampFirstRow();
    bool PollWorker();
    void StartWorker(std::unique_ptr<RankingThread> worker);
    // The ranking server's name for the failure lines.
    std::string ServerName() const;
    void UpdateProfileKeys(const InputState* input);
    bool UpdateNewProfile(double dt, const InputState* input);
    void AcceptName();
    bool StartPlay();
    void ClickProfiles();
    void ClickStartGame();
    void ClickInfoScreens();

    void DrawSideButtons();
    void DrawProfiles();
    void DrawNewProfile();
    void DrawStartGame();
    void DrawCredits();
    void DrawUploadResult();
    void DrawArrows();
    void Print(const char* text, float x, float y, std::uint32_t colour, bool large, int align,
               std::int32_t length = 0);
};

// Converts a virtual-key code into the key code of the key that types it under the current layout.
std::uint32_t VirtualKeyToScanCode(std::uint32_t virtualKey);

// Registers MenuState as the main menu that play returns to.
void RegisterMainMenu();
