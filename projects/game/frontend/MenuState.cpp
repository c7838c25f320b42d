// The main menu's life and update: its resources, the cursor, the ranking worker, keys, typing and
// the buttons of each screen.
#include "projects/game/frontend/MenuState.h"

#include <algorithm>

#include "engine/core/Input.h"
#include "engine/core/RenderDevice.h"
#include "engine/core/StateStack.h"
#include "engine/core/TextureResource.h"
#include "engine/font/FontCache.h"
#include "engine/sound/MusicStream.h"
#include "engine/sound/SoundEffectResource.h"
#include "engine/sound/SoundManager.h"
#include "platform/d3d9/Direct3D9.h"
#include "platform/win32/KeyCodes.h"
#include "platform/win32/Win32KeysLayout.h"
#include "platform/win32/Win32Shell.h"
#include "platform/win32/Win32Window.h"
#include "projects/game/backgrounds/StageBackground.h"
#include "projects/game/frontend/Profiles.h"
#include "projects/game/frontend/RankingThread.h"
#include "projects/game/frontend/SaveFile.h"
#include "projects/game/frontend/WebAddresses.h"
#include "projects/game/menus/HelpState.h"
#include "projects/game/menus/MainMenuEntry.h"
#include "projects/game/menus/ScreenFader.h"
#include "projects/game/menus/SurfaceResource.h"
#include "projects/game/player/ProfileRecord.h"
#include "projects/game/stage/Stage.h"

namespace {

// The desktop's handler opens the page, minimised and without taking the focus from the game.
void OpenWithShell(const char* address) { ShellExecuteA(nullptr, "open", address, nullptr, nullptr, 7); }

// The mask keeps the index within 0 .. 255 whatever key code comes in, including one worked out
// from the keyboard layout.
bool Pressed(const InputState* input, unsigned key) { return (input->keys[key & 0xFF] & KeyPressed) != 0; }
bool Held(const InputState* input, unsigned key) { return (input->keys[key & 0xFF] & KeyHeld) != 0; }

// Signed on purpose: with 3 profiles, count - VisibleProfileRows is -11, which ClampFirstRow turns
// into 0; an unsigned size would wrap around instead.
std::int32_t ProfileCount() { return static_cast<std::int32_t>(g_Profiles.size()); }

void OpenAddress(const std::string& address) {
    if (g_OpenWebAddress) g_OpenWebAddress(address.c_str());
}

}  // namespace

const char* g_MenuSaveFile = SaveFileName;
void (*g_OpenWebAddress)(const char* address) = OpenWithShell;

// Returns 0 when no key of the calling thread's layout gives that virtual key; UpdateNewProfile
// skips such a letter.
std::uint32_t VirtualKeyToScanCode(std::uint32_t virtualKey) {
    return MapVirtualKeyExA(virtualKey, MAPVK_VK_TO_VSC, GetKeyboardLayout(0));
}

void RegisterMainMenu() {
    g_MakeMainMenu = []() -> State* {
        return new MenuState;
    };
}

// Any resource pointer may end up null, so later uses test it first. An address that is absent
// from the configuration comes back empty and is replaced by its default here, so the links have
// an address to open.
MenuState::MenuState() {
    guiTexture = TextureCache::Acquire("menu_gui.png");
    font = FontCache::Acquire("vorna.gly");
    g_SoundBufferCount = 1;
    menuPicture = SurfaceCache::Acquire("menu.jpg");
    helpPicture = SurfaceCache::Acquire("help.jpg");
    clickSound = SoundCache::Acquire("menu_click.wav");
    music = MusicCache::Acquire("menu.ogg");
    if (music) music->Play(1);
    if (g_ScreenFader) g_ScreenFader->StartFade(FaderMode::FadeIn, 2.0f);
    SetLinearFilters();
    g_MenuVisible = 1;
    rankingConfig = LoadRankingConfig(ConfigFileName);
    makerWebAddress = ReadWebAddress(ConfigFileName, HomePageKey);
    if (makerWebAddress.empty()) makerWebAddress = DefaultMakerWebAddress;
    rankingSiteAddress = ReadWebAddress(ConfigFileName, RankingSiteKey);
    if (rankingSiteAddress.empty()) rankingSiteAddress = DefaultRankingSiteAddress;
}

MenuState::~MenuState() {
    // A running worker writes the selected profile: it ends before the list is saved or changed.
    rankingThread.reset();
    SoundCache::Release(clickSound);
    TextureCache::Release(guiTexture);
    SurfaceCache::Release(menuPicture);
    SurfaceCache::Release(helpPicture);
    FontCache::Release(font);
    // Rewound while the menu still holds the stream; after the release the pointer must not be
    // used.
    if (music) music->Rewind();
    MusicCache::Release(music);
    SaveProfilesTo(g_MenuSaveFile);
}

// A Direct3D 9 device reset puts the sampler states back to their defaults, so the filters set by
// the constructor have to be set again.
void MenuState::OnDeviceReset() { SetLinearFilters(); }

void MenuState::OnActivate() {
    if (music) music->Play(1);
}

void MenuState::OnDeactivate() {
    if (music) music->Stop();
}

void MenuState::SetLinearFilters() {
    if (IDirect3DDevice9* device = GetDevice()) {
        device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
        device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
        device->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_LINEAR);
    }
}

void MenuState::PlayClick() {
    if (clickSound && clickSound->sound) clickSound->sound->Play(0, 0, 0, -1, 0);
}

// Scales the rectangle, not the cursor. At 1280 x 960 both factors are 1.25, so Start covers x
// 966.25 to 1146.25 and y 287.5 to 340. Because the edges are excluded, a cursor exactly on the
// border shared by two stage lines hits neither.
bool MenuState::Hovered(const MenuRect& r) const {
    const float sx = static_cast<float>(GetScreenWidth()) / 1024.0f;
    const float sy = static_cast<float>(GetScreenHeight()) / 768.0f;
    return cursorX > r.left * sx && cursorX < r.right * sx && cursorY > r.top * sy && cursorY < r.bottom * sy;
}

bool MenuState::WorkerRunning() const { return rankingThread && rankingThread->IsRunning(); }

// Stage 0 is open even without a profile. The others need the profile to have reached that stage,
// or a difficulty below its best. With bestDifficulty 2 and bestStage 1, difficulty 2 offers
// stages 0 and 1, while difficulty 1 offers all four.
bool MenuState::StageAllowed(std::int32_t s) const {
    const ProfileRecord* profile = CurrentProfile();
    if (s < 0 || s > 3) return false;
    if (s == 0) return true;
    if (!profile) return false;
    return profile->bestStage > s - 1 || difficulty < profile->bestDifficulty;
}

void MenuState::ClampFirstRow() {
    firstRow = std::clamp(firstRow, 0, std::max(0, ProfileCount() - VisibleProfileRows));
}

// Scrolls by the least amount that shows the selection: with firstRow 0 and profile 14 selected,
// firstRow becomes 1 and rows 1 to 14 show. The closing clamp also covers a list that has become
// shorter, and the case of no selection.
void MenuState::KeepSelectionInView() {
    if (CurrentProfile()) {
        if (g_CurrentProfile < firstRow) firstRow = g_CurrentProfile;
        if (g_CurrentProfile > firstRow + VisibleProfileRows - 1) firstRow = g_CurrentProfile - VisibleProfileRows + 1;
    }
    ClampFirstRow();
}

// A worker that cannot start is not running: its results (all 0) read as a failed run.
void MenuState::StartWorker(std::unique_ptr<RankingThread> worker) {
    // The assignment destroys any earlier worker. That one has already finished, because Update
    // goes no further than PollWorker while a worker runs.
    rankingThread = std::move(worker);
    rankingThread->Start();
}

std::string MenuState::ServerName() const {
    return rankingConfig.host.empty() ? std::string("the ranking server") : rankingConfig.host;
}

// The worker's results once it has finished; false while it still runs.
bool MenuState::PollWorker() {
    if (!rankingThread) return true;
    if (rankingThread->IsRunning()) return false;
    // Joined before the results are read, so the thread has finished writing them.
    rankingThread->Join();
    rankingSuccess = rankingThread->success;
    if (rankingThread->mode == RankingMode::CheckName) {
        // Only the number 1 counts as unique. A failed run leaves 0 and so also gives nameUnique
        // 0; rankingSuccess tells the two cases apart.
        nameUnique = rankingThread->nextNameNum == 1 ? 1 : 0;
        // The checked name is kept apart from typedName, which the player can go on editing after
        // the answer has arrived.
        serverCheckName = rankingThread->GetName();
        messageTimer = 3.0f;
        rankingThread.reset();
    } else if (screen != MenuScreen::UploadResult) {
        // Changing the screen also marks the results as taken. The upload's worker stays alive
        // while its result is shown, and this test keeps later updates from applying the name
        // number again.
        screen = MenuScreen::UploadResult;
        rankingPlace = rankingThread->place;
        rankingThread->ApplyNameNum(CurrentProfile());  // a first upload's number
    }
    return true;
}

// Up needs a valid selection, while Down without one selects the first profile. Neither wraps
// around at the ends of the list.
void MenuState::UpdateProfileKeys(const InputState* input) {
    const std::int32_t count = ProfileCount();
    if (Pressed(input, DIK_UP) && g_CurrentProfile > 0 && g_CurrentProfile < count) {
        --g_CurrentProfile;
        KeepSelectionInView();
    }
    if (Pressed(input, DIK_DOWN)) {
        if (!CurrentProfile()) {
            if (count > 0) g_CurrentProfile = 0;
        } else if (g_CurrentProfile < count - 1) {
            ++g_CurrentProfile;
        }
        KeepSelectionInView();
    }
}

// Expects a name that is not empty; both callers check typedLength. A new name is added and
// selected as the last profile. A name already in the list keeps the screen open, leaves its index
// in foundProfile, starts the three-second message and drops an earlier server answer.
void MenuState::AcceptName() {
    const std::string name(typedName, static_cast<std::size_t>(typedLength));
    foundProfile = FindProfileByName(name);
    if (foundProfile < 0) {
        AddProfile(name);
        screen = MenuScreen::Profiles;
        g_CurrentProfile = ProfileCount() - 1;
        KeepSelectionInView();
    } else {
        messageTimer = 3.0f;
        serverCheckName.clear();
    }
}

// True when the update goes on.
bool MenuState::UpdateNewProfile(double dt, const InputState* input) {
    if (messageTimer > 0.0f) messageTimer -= static_cast<float>(dt);
    const bool shift = Held(input, DIK_LSHIFT) || Held(input, DIK_RSHIFT);
    // The codes 'A' to 'Z' are also the virtual-key codes of the letters, so asking the layout for
    // each one makes typing follow the player's keyboard. Without Shift, 'C' becomes 67 - 65 + 97
    // = 99, which is 'c'. The limit of 14 letters leaves room in the 16-byte array for the closing
    // zero.
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        const std::uint32_t key = VirtualKeyToScanCode(static_cast<std::uint32_t>(letter));
        if (key != 0 && Pressed(input, key) && typedLength < MaxTypedName) {
            typedName[typedLength++] = shift ? letter : static_cast<char>(letter - 'A' + 'a');
            typedName[typedLength] = 0;
        }
    }
    // This key is taken by its position and not through the layout. Typed names therefore hold
    // only letters and underscores.
    if (shift && Pressed(input, DIK_MINUS) && typedLength < MaxTypedName) {
        typedName[typedLength++] = '_';
        typedName[typedLength] = 0;
    }
    if (Pressed(input, DIK_BACK) && typedLength > 0) typedName[--typedLength] = 0;
    if (input->mouseButtons[MouseLeft] & KeyPressed) {
        if (typedLength > 0 && Hovered(MenuButton::IsNameUnique)) {
            PlayClick();
            StartWorker(std::make_unique<RankingThread>(std::string(typedName, static_cast<std::size_t>(typedLength)),
                                                        rankingConfig));
        }
        // Accept and Cancel return false so that Update drops the rest of this click. Accept
        // overlaps New, and Cancel has the same rectangle as Upload, so on the Profiles screen
        // just opened the same click would otherwise press a second button.
        if (typedLength > 0 && Hovered(MenuButton::Accept)) {
            PlayClick();
            AcceptName();
            return false;
        }
        if (Hovered(MenuButton::Cancel)) {
            PlayClick();
            screen = MenuScreen::Profiles;
            return false;
        }
    }
    if (Pressed(input, DIK_RETURN) && typedLength > 0) AcceptName();
    return true;
}

// Replaces the menu with the chosen stage's background, the stage and the fader; false when the
// menu is gone.
bool MenuState::StartPlay() {
    if (stage < 0 || stage > 3) return true;
    PlayClick();
    // The fader is taken off and pushed again last, so that it stays above the background and the
    // stage.
    ScreenFader* fader = g_ScreenFader;
    StateStack::Remove(this);
    if (fader) StateStack::Remove(fader);
    StateStack::Push(CreateStageBackground(stage));
    StateStack::Push(new Stage(stage, difficulty, CurrentProfile()));
    StateStack::Push(fader ? fader : new ScreenFader);
    // The destructor saves the profiles. No member may be touched after this line, which is why
    // the stage, the difficulty and the profile are passed on above.
    delete this;
    return false;
}

void MenuState::ClickProfiles() {
    const std::int32_t count = ProfileCount();
    // Row k stands for profile firstRow + k; a click on a row past the end of the list changes
    // nothing.
    for (std::int32_t k = 0; k < VisibleProfileRows; ++k) {
        if (Hovered(MenuButton::ProfileRow(k)) && firstRow + k < count) {
            PlayClick();
            g_CurrentProfile = firstRow + k;
        }
    }
    if (Hovered(MenuButton::Delete)) {
        PlayClick();
        DeleteCurrentProfile();
        // A deletion can leave firstRow too far down: with 15 profiles and firstRow 1, removing
        // one leaves 14, and firstRow must return to 0.
        KeepSelectionInView();
    }
    if (Hovered(MenuButton::New)) {
        PlayClick();
        screen = MenuScreen::NewProfile;
        typedName[0] = 0;
        typedLength = 0;
        messageTimer = -1.0f;
    }
    // The arrows move the view and not the selection, which may scroll out of sight. With 16
    // profiles ScrollDown stops at firstRow 2, where 16 - 2 is no longer more than 14.
    if (count > VisibleProfileRows) {
        if (Hovered(MenuButton::ScrollUp) && firstRow > 0) {
            PlayClick();
            --firstRow;
        }
        if (Hovered(MenuButton::ScrollDown) && count - firstRow > VisibleProfileRows) {
            PlayClick();
            ++firstRow;
        }
    }
}

// A change of difficulty clears the stage, because StageAllowed depends on both: a stage open at a
// lower difficulty may be closed at a higher one. Start then does nothing until a stage is chosen
// again. Without a profile the best difficulty counts as 0.
void MenuState::ClickStartGame() {
    const ProfileRecord* profile = CurrentProfile();
    const std::uint8_t best = profile ? profile->bestDifficulty : 0;
    if (Hovered(MenuButton::DifficultyUp) && difficulty < best) {
        PlayClick();
        ++difficulty;
        stage = -1;
    }
    if (Hovered(MenuButton::DifficultyDown) && difficulty > 0) {
        PlayClick();
        --difficulty;
        stage = -1;
    }
    for (std::int32_t s = 0; s < 4; ++s) {
        if (Hovered(MenuButton::StageLine(s)) && StageAllowed(s)) {
            PlayClick();
            stage = s;
        }
    }
}

// On the credits and the upload result any click goes back to the profiles, after opening the link
// if it was hit. The else chain keeps the click that opens the credits from closing them at once.
void MenuState::ClickInfoScreens() {
    if (screen == MenuScreen::Credits) {
        PlayClick();
        if (Hovered(MenuButton::MakerLink)) OpenAddress(makerWebAddress);
        screen = MenuScreen::Profiles;
    } else if (screen == MenuScreen::UploadResult) {
        PlayClick();
        if (Hovered(MenuButton::RankingLink)) OpenAddress(rankingSiteAddress + RankingPagePath);
        // The worker has to go together with the screen: PollWorker would find it finished on the
        // next update and show the result again.
        rankingThread.reset();
        screen = MenuScreen::Profiles;
    } else if (Hovered(MenuButton::Credits)) {
        PlayClick();
        screen = MenuScreen::Credits;
    }
}

bool MenuState::Update(double dt, InputState* input) {
    const float width = static_cast<float>(GetScreenWidth()), height = static_cast<float>(GetScreenHeight());
    if (!input) return true;
    // Mouse movement is scaled like the layout, so the same hand movement crosses the menu at any
    // resolution: 10 counts are 12.5 pixels at a width of 1280. This comes before the worker
    // check, so the cursor still moves during a ranking request.
    cursorX = std::clamp(cursorX + static_cast<float>(input->mouseDX) * width / 1024.0f, 0.0f, width);
    cursorY = std::clamp(cursorY + static_cast<float>(input->mouseDY) * height / 768.0f, 0.0f, height);
    if (!PollWorker()) return true;  // no key or click while the worker runs
    ClampFirstRow();                 // the list may have changed under the menu (a stage, a load)

    if (Pressed(input, DIK_ESCAPE)) {
        if (screen == MenuScreen::Profiles) {
            PostQuitMessage(0);
            return false;
        }
        if (screen == MenuScreen::UploadResult) rankingThread.reset();
        screen = MenuScreen::Profiles;
    }
    if (screen == MenuScreen::Profiles) UpdateProfileKeys(input);
    if (screen == MenuScreen::NewProfile && !UpdateNewProfile(dt, input)) return true;
    if (!(input->mouseButtons[MouseLeft] & KeyPressed)) return true;

    // The fader is lifted off and put back so that it stays above the help screen.
    if (Hovered(MenuButton::Help)) {
        PlayClick();
        ScreenFader* fader = g_ScreenFader;
        if (fader) StateStack::Remove(fader);
        StateStack::Push(new HelpState);
        if (fader) StateStack::Push(fader);
        return false;
    }
    // Start has one rectangle on two screens: on Profiles it opens StartGame, and there it begins
    // play once a stage is chosen.
    if (screen == MenuScreen::StartGame && stage >= 0 && Hovered(MenuButton::Start)) return StartPlay();
    if (screen == MenuScreen::Profiles) {
        if (ProfileRecord* profile = CurrentProfile()) {
            if (Hovered(MenuButton::Start)) {
                PlayClick();
                screen = MenuScreen::StartGame;
                difficulty = profile->bestDifficulty;
                // A stage index from the save file that names no stage starts none.
                stage = profile->bestStage <= 3 ? profile->bestStage : -1;
                return true;
            }
            if (Hovered(MenuButton::Upload)) {
                PlayClick();
                // While the upload runs, Update takes no keys or clicks, so the selection stays
                // put and PollWorker gives the name number to the profile that was uploaded.
                StartWorker(std::make_unique<RankingThread>(*profile, rankingConfig));
                return true;
            }
        }
    }
    if (Hovered(MenuButton::Exit)) {
        PlayClick();
        PostQuitMessage(0);
        return false;
    }
    if (screen == MenuScreen::Profiles) {
        ClickProfiles();
    } else if (screen == MenuScreen::StartGame) {
        ClickStartGame();
    }
    ClickInfoScreens();
    return true;
}
