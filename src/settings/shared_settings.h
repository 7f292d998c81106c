// SharedSettings: the 8360-byte block of settings that all viewer windows share (external programs,
// start-up file, window mode, background image, navigation bar, mouse and clipboard behaviour). One copy
// lives in the shared registry. No stamp, no gaps; fields carry their INI key names ([OtherSetting],
// except BookMarkAutoClose and BookMarkHeadingTrace of [Setting]).
#pragma once

#include <cstddef>
#include <cstdint>

namespace settings {

struct SharedSettings {
    char16_t Id1[32];
    char16_t ProgramPath1[512];
    char16_t Param1[32];
    char16_t Zparam1[32]; // put before the expanded Param1 when the document came from an archive
    char16_t Id2[32];
    char16_t ProgramPath2[512];
    char16_t Param2[32];
    char16_t Zparam2[32];
    char16_t Id3[32];
    char16_t ProgramPath3[512];
    char16_t Param3[32];
    char16_t Zparam3[32];
    uint8_t StartupFile;
    uint8_t Vendalore;
    uint8_t SingleWindow;
    uint8_t EnableBackground;
    char16_t BackgroundImage[32];
    int16_t FilterIndex;
    int16_t CopyinSelectmode;
    uint8_t LeftMouseupClipboardCopy;
    uint8_t ColorPicker;
    int16_t LeftMouseupAction;
    char16_t Id4[32];
    char16_t ProgramPath4[512];
    char16_t Param4[32];
    char16_t Id5[32];
    char16_t ProgramPath5[512];
    char16_t Param5[32];
    uint8_t FindOptionGaiji;
    uint8_t FindOptionAccent;
    int16_t MaxExtract;
    uint8_t LinkProgram;
    uint8_t NavigationBar;
    uint8_t HideMouseCursor;
    uint8_t ActivateWindow;
    int32_t NavigationBarPosX;
    int32_t NavigationBarPosY;
    uint8_t Favorite;
    uint8_t MouseButtonFunction;
    uint8_t NextPrevFunction;
    uint8_t BookMarkAutoClose;
    uint8_t BookMarkHeadingTrace;
    uint8_t Folder;
    uint8_t AutoRemoveF;
    uint8_t AutoRemoveFavoriteF;
    int32_t AutoRemoveCount;
    char16_t Id6[32];
    char16_t ProgramPath6[512];
    char16_t Param6[32];
    char16_t Id7[32];
    char16_t ProgramPath7[512];
    char16_t Param7[32];
};

static_assert(sizeof(SharedSettings) == 8360);
#define REKTA_AT(f, o) static_assert(offsetof(SharedSettings, f) == (o), #f)
REKTA_AT(ProgramPath1, 64);
REKTA_AT(Param1, 1088);
REKTA_AT(Zparam1, 1152);
REKTA_AT(Id2, 1216);
REKTA_AT(ProgramPath2, 1280);
REKTA_AT(Param2, 2304);
REKTA_AT(Zparam2, 2368);
REKTA_AT(Id3, 2432);
REKTA_AT(ProgramPath3, 2496);
REKTA_AT(Param3, 3520);
REKTA_AT(Zparam3, 3584);
REKTA_AT(StartupFile, 3648);
REKTA_AT(Vendalore, 3649);
REKTA_AT(SingleWindow, 3650);
REKTA_AT(EnableBackground, 3651);
REKTA_AT(BackgroundImage, 3652);
REKTA_AT(FilterIndex, 3716);
REKTA_AT(CopyinSelectmode, 3718);
REKTA_AT(LeftMouseupClipboardCopy, 3720);
REKTA_AT(ColorPicker, 3721);
REKTA_AT(LeftMouseupAction, 3722);
REKTA_AT(Id4, 3724);
REKTA_AT(ProgramPath4, 3788);
REKTA_AT(Param4, 4812);
REKTA_AT(Id5, 4876);
REKTA_AT(ProgramPath5, 4940);
REKTA_AT(Param5, 5964);
REKTA_AT(FindOptionGaiji, 6028);
REKTA_AT(FindOptionAccent, 6029);
REKTA_AT(MaxExtract, 6030);
REKTA_AT(LinkProgram, 6032);
REKTA_AT(NavigationBar, 6033);
REKTA_AT(HideMouseCursor, 6034);
REKTA_AT(ActivateWindow, 6035);
REKTA_AT(NavigationBarPosX, 6036);
REKTA_AT(NavigationBarPosY, 6040);
REKTA_AT(Favorite, 6044);
REKTA_AT(MouseButtonFunction, 6045);
REKTA_AT(NextPrevFunction, 6046);
REKTA_AT(BookMarkAutoClose, 6047);
REKTA_AT(BookMarkHeadingTrace, 6048);
REKTA_AT(Folder, 6049);
REKTA_AT(AutoRemoveF, 6050);
REKTA_AT(AutoRemoveFavoriteF, 6051);
REKTA_AT(AutoRemoveCount, 6052);
REKTA_AT(Id6, 6056);
REKTA_AT(ProgramPath6, 6120);
REKTA_AT(Param6, 7144);
REKTA_AT(Id7, 7208);
REKTA_AT(ProgramPath7, 7272);
REKTA_AT(Param7, 8296);
#undef REKTA_AT

// Terminates every text field at its capacity, for blocks read from files or shared memory.
void TerminateTexts(SharedSettings& ss);

} // namespace settings
