// The logo and help screens and the pictures they draw: the logo's timing, help's keys and flashes,
// the pictures after a device loss and reset, and every screen running without its resources.
#include "platform/win32/KeyCodes.h"
#include "projects/game/frontend/LogoState.h"
#include "projects/game/menus/SurfaceResource.h"
#include "tests/unit/game/frontend/FrontEndScene.h"

using namespace frontendtest;

namespace {

using LogoHelpTest = FrontEndScene;

// Stretches of the last drawing whose source is the picture's surface, over the whole back buffer.
int PictureStretches(const SurfaceResource* picture) {
    int count = 0;
    for (const D3D9RecordedStretch& s : D3D9GetRecording(GetDevice())->stretches) {
        if (picture && s.source == picture->surface && s.destRect.right == GetScreenWidth() &&
            s.destRect.bottom == GetScreenHeight())
            ++count;
    }
    return count;
}

TEST_F(LogoHelpTest, TheLogoFadesOutOnceAfterFiveSecondsAndHandsOverWhenTheFadeHasEnded) {
    PushLogoScreen();
    auto* logo = dynamic_cast<LogoState*>(fader->next);
    ASSERT_NE(logo, nullptr);
    ASSERT_NE(logo->picture, nullptr);
    ASSERT_NE(logo->music, nullptr);
    EXPECT_EQ(fader->mode, FaderMode::FadeIn);
    EXPECT_FLOAT_EQ(fader->duration, 3.0f);
    D3D9ClearRecording(GetDevice());
    StateStack::DrawAll();
    EXPECT_EQ(PictureStretches(logo->picture), 1);
    const double step = 1.0 / 50.0;
    int fadeOutFrame = -1, menuFrame = -1, fadeOuts = 0;
    for (int frame = 1; frame <= 500 && menuFrame < 0; ++frame) {
        // Clicks and keys on every frame change nothing.
        input.mouseButtons[MouseLeft] = KeyHeld | KeyPressed;
        input.keys[DIK_ESCAPE] = input.keys[DIK_SPACE] = KeyHeld | KeyPressed;
        const std::uint8_t before = fader->mode;
        Frame(step);
        if (fader->mode == FaderMode::FadeOut && before != FaderMode::FadeOut) {
            ++fadeOuts;
            fadeOutFrame = frame;
        }
        if (dynamic_cast<MenuState*>(fader->next)) menuFrame = frame;
    }
    EXPECT_EQ(fadeOuts, 1);
    EXPECT_EQ(fadeOutFrame, 251);  // the first frame past 5 s
    // The fade-out lasts 2 s: idle when its elapsed time passes 2.0, the menu one frame later.
    EXPECT_GE(menuFrame, fadeOutFrame + 100);
    EXPECT_LE(menuFrame, fadeOutFrame + 102);
    EXPECT_EQ(g_StateStackTop, fader);
    EXPECT_EQ(fader->next->next, nullptr);
    // Play's exit leads to a main menu from now on.
    ASSERT_NE(g_MakeMainMenu, nullptr);
}

TEST_F(LogoHelpTest, HelpOpensWithAFlashAndClosesOnlyOnItsFourInputs) {
    g_Profiles = {ProfileRecord{}};
    OpenMenu();
    struct Case {
        const char* what;
        BYTE key;  // 0: a mouse button
        int button;
        bool closes;
    } cases[] = {
        {"Escape", DIK_ESCAPE, -1, true},    {"Space", DIK_SPACE, -1, true}, {"Return", DIK_RETURN, -1, true},
        {"left button", 0, MouseLeft, true}, {"A", DIK_A, -1, false},        {"right button", 0, MouseRight, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ClickRect(MenuButton::Help);
        auto* help = dynamic_cast<HelpState*>(fader->next);
        ASSERT_NE(help, nullptr);
        EXPECT_EQ(help->next, menu);
        EXPECT_EQ(g_MenuVisible, 0);
        EXPECT_EQ(fader->mode, FaderMode::Flash);
        EXPECT_FLOAT_EQ(fader->duration, 0.25f);
        // The menu draws nothing, not even its picture; help draws its own (the idle fader nothing).
        fader->mode = FaderMode::Idle;
        D3D9ClearRecording(GetDevice());
        StateStack::DrawAll();
        EXPECT_EQ(PictureStretches(menu->menuPicture), 0);
        EXPECT_EQ(PictureStretches(help->picture), 1);
        EXPECT_EQ(D3D9GetRecording(GetDevice())->draws.size(), 0u);
        const std::uint8_t screen = menu->screen;
        if (c.key) input.keys[c.key] = KeyHeld | KeyPressed;
        if (c.button >= 0) input.mouseButtons[c.button] = KeyHeld | KeyPressed;
        Frame();
        EXPECT_EQ(menu->screen, screen) << "the menu below is not updated";
        if (c.closes) {
            EXPECT_EQ(fader->next, menu);
            EXPECT_EQ(g_MenuVisible, 1);
            EXPECT_EQ(fader->mode, FaderMode::Flash);
        } else {
            ASSERT_EQ(fader->next, help);
            input.keys[DIK_ESCAPE] = KeyHeld | KeyPressed;
            Frame();
            ASSERT_EQ(fader->next, menu);
        }
        fader->mode = FaderMode::Idle;
    }
}

// Closing the program with help open deletes the fader first; help's destructor must not touch it.
TEST_F(LogoHelpTest, DeletingTheStackWithHelpOpenLeavesTheDeletedFaderAlone) {
    OpenMenu();
    ClickRect(MenuButton::Help);
    ASSERT_NE(dynamic_cast<HelpState*>(fader->next), nullptr);
    StateStack::DeleteAll();
    EXPECT_EQ(g_ScreenFader, nullptr);
    EXPECT_EQ(g_StateStackTop, nullptr);
    g_MenuVisible = 1;
}

TEST_F(LogoHelpTest, PicturesAreDrawnAgainAfterADeviceLossAndReset) {
    OpenMenu();
    ClickRect(MenuButton::Help);
    auto* help = dynamic_cast<HelpState*>(fader->next);
    ASSERT_NE(help, nullptr);
    auto* logo = new LogoState;
    ASSERT_NE(menu->menuPicture, nullptr);
    ASSERT_NE(logo->picture, nullptr);
    EXPECT_EQ(help->picture, menu->helpPicture) << "one cached picture";
    ASSERT_TRUE(D3D9LoseDevice(GetDevice()));
    GetDevice()->EndScene();
    ASSERT_TRUE(D3D9MakeDeviceResettable(GetDevice()));
    // Two resets: the first release clears the pointers, so the second cannot release again.
    ASSERT_TRUE(ResetRenderDevice());
    ASSERT_TRUE(ResetRenderDevice());
    ASSERT_EQ(GetDevice()->BeginScene(), D3D_OK);
    for (const SurfaceResource* picture : {menu->menuPicture, help->picture, logo->picture}) {
        ASSERT_NE(picture->surface, nullptr);
        D3DSURFACE_DESC desc{};
        picture->surface->GetDesc(&desc);
        EXPECT_EQ(desc.Width, 1024u);
        EXPECT_EQ(desc.Height, 768u);
        EXPECT_EQ(desc.Pool, D3DPOOL_DEFAULT);
    }
    D3D9ClearRecording(GetDevice());
    help->Draw();
    logo->Draw();
    EXPECT_EQ(PictureStretches(help->picture), 1);
    EXPECT_EQ(PictureStretches(logo->picture), 1);
    delete logo;
}

// No archive at all: every screen runs, draws and ends without its pictures, music, sound or font.
class FrontEndWithoutData : public FrontEndScene {
protected:
    void SetUp() override { OpenScene(1024, 768, false); }
};

TEST_F(FrontEndWithoutData, EveryScreenRunsWithoutItsResources) {
    g_Profiles = {ProfileRecord{}};
    g_CurrentProfile = 0;
    PushLogoScreen();
    for (int i = 0; i < 400; ++i) {
        StateStack::UpdateAll(1.0 / 50.0, &input);
        StateStack::DrawAll();
    }
    menu = dynamic_cast<MenuState*>(g_ScreenFader->next);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->menuPicture, nullptr);
    EXPECT_EQ(menu->music, nullptr);
    EXPECT_EQ(menu->font, nullptr);
    menu->cursorX = 845 * 1.0f;
    menu->cursorY = 350;
    input.mouseButtons[MouseLeft] = KeyHeld | KeyPressed;
    StateStack::UpdateAll(1.0 / 50.0, &input);
    ASSERT_NE(dynamic_cast<HelpState*>(g_ScreenFader->next), nullptr);
    StateStack::DrawAll();
    StateStack::UpdateAll(1.0 / 50.0, &input);
    EXPECT_EQ(g_ScreenFader->next, menu);
    for (std::uint8_t s : {MenuScreen::Profiles, MenuScreen::NewProfile, MenuScreen::StartGame, MenuScreen::Credits,
                           MenuScreen::UploadResult}) {
        menu->screen = s;
        StateStack::DrawAll();
    }
}

}  // namespace
