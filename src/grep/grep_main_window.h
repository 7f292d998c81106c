// The search program's one main window: it owns every long-lived object of the process (settings, scale
// context, result list, dialog state, the status and progress dialogs, the worker pool), shows the result
// list above a strip of buttons and a style list, scrolls it, answers the mouse and runs the commands,
// the search runs and the messages of the other programs. A close during a run waits for its end.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

#include "grep/grep_settings.h"
#include "grep/result_export.h"
#include "grep/result_list.h"
#include "grep/result_list_view.h"
#include "grep/search_dialog_state.h"
#include "grep/search_run.h"
#include "platform/dwrite/d2d.h"
#include "platform/gfx/gdi.h"
#include "platform/image/wic.h"
#include "platform/ui/ui_types.h"
#include "settings/scale_context.h"
#include "text/progress_holder.h"

namespace grep {

inline constexpr char16_t kGrepWindowClass[] = u"KIBGREP";
inline constexpr char16_t kGrepProgramName[] = u"kibGrep";
inline constexpr intptr_t kGrepReadyMark = 100;

// Private messages of the window.
inline constexpr uint32_t kReloadSearchHistoryMessage = 32789, kSearchHistoryChangedMessage = 32818;
inline constexpr uint32_t kEncodingSettingsChangedMessage = 32780;
inline constexpr uint32_t kListVerticalScrollMessage = 32785, kListHorizontalScrollMessage = 32786;
inline constexpr uint32_t kSharedSettingsChangedMessage = 32808;
inline constexpr uint32_t kKeyBindingsChangedMessage = 32811, kRefreshMenuKeyTextsMessage = 32812;
inline constexpr uint32_t kStartFileSearchMessage = 32949, kStartColumnSearchMessage = 32950;
inline constexpr uint32_t kFolderHistoryLoadedMessage = 32953, kFileTypeHistoryLoadedMessage = 32954;
inline constexpr uint32_t kFolderHistoryChangedMessage = 32955, kFileTypeHistoryChangedMessage = 32956;
inline constexpr uint32_t kPathDisplayModeMessage = 32959;
inline constexpr uint32_t kRecreateTextRenderingMessage = 32881, kRecreateRenderTargetMessage = 32884;

// Control ids.
inline constexpr int32_t kScrollBarId = 1, kPauseButton = 100, kResumeButton = 101, kAbortButton = 102,
                         kFullPathButton = 103, kNameOnlyButton = 104, kLastFolderButton = 105,
                         kStyleList = 106;
inline constexpr uintptr_t kProgressTimer = 1;

// Cursor states.
inline constexpr int kCursorSizing = 0, kCursorHand = 1, kCursorWait = 2, kCursorArrow = 3;

using GrepDialogSlots = std::array<platform::WindowHandle, 5>;

struct GrepScrollState {
    int32_t pos = 0, page = 0, max = 0, applied = 0;
};

struct GrepWindow {
    platform::WindowHandle window = platform::kNoWindow;
    GrepDialogSlots* slots = nullptr;
    std::unique_ptr<settings::ScaleContext> scale;
    std::unique_ptr<ResultList> list;
    std::unique_ptr<GrepSettings> settings;
    std::unique_ptr<SearchDialogState> state;
    std::unique_ptr<text::ProgressHolder> progress;
    StatusDialogHolder status;
    std::unique_ptr<SearchWorkerPool> pool;
    // The run's gate: held here so that it lives from the start of a run to its end (a named event
    // lives only while someone holds it; the master and the pause and resume commands open it by name).
    std::shared_ptr<platform::NamedEvent> gate;
    ResultListView view;
    platform::ComPtr<dw::ID2D1Factory> d2d;
    platform::ComPtr<dw::ID2D1HwndRenderTarget> target;
    platform::ComPtr<platform::image::IWICImagingFactory> imaging;
    int32_t dpiX = 96, dpiY = 96;
    platform::gfx::HFONT controlFont = nullptr;
    platform::WindowHandle buttons[6] = {};
    platform::WindowHandle styleBox = platform::kNoWindow;
    platform::WindowHandle vBar = platform::kNoWindow, hBar = platform::kNoWindow; // "SCROLLBAR" controls
    GrepScrollState vertical, horizontal;
    int cursorState = kCursorArrow;
    bool runActive = false;
    bool firstSizeSeen = false;
    // The search dialog shown at the start takes back the keyboard the window manager gives this window
    // as it maps it, once, shortly after.
    bool dialogAwaitsKeyboard = false;
    std::chrono::steady_clock::time_point dialogShownAt{};
    platform::Point lastMouse{};
    platform::Rect windowRect{};
    uint32_t timerMs = 2000;
    int16_t pathMode = 0;
    bool vShownPainted = false, hShownPainted = false;
    platform::ui::MenuHandle menu = 0;
    GrepRunParameters run;
    ResultExportChoices exportChoices;
};

// The window of this process (null before creation and after destruction).
GrepWindow* CurrentGrepWindow();

bool RegisterGrepWindowClass();
intptr_t GrepMainWindowProc(platform::WindowHandle w, uint32_t msg, uintptr_t wParam, intptr_t lParam);

// Layout helpers (device pixels from units of 1/144 inch).
int32_t GrepUnitsX(const GrepWindow& g, int32_t units);
int32_t GrepUnitsY(const GrepWindow& g, int32_t units);
void LayOutGrepControls(GrepWindow& g);
// The scroll ranges and which bars are shown, from the list and the client size.
void UpdateGrepScrollRanges(GrepWindow& g);
// After the list was emptied for a new run: the view back at the top and the empty list shown at once.
void ShowEmptiedResultList(GrepWindow& g);
int32_t GrepLineHeight(const GrepWindow& g);
// The list font from the settings: the style's layout and metrics, the rows placed again.
void BuildGrepListStyle(GrepWindow& g);

// Commands and messages of the second half of the window procedure (grep_commands.cpp); 1 when handled.
bool HandleGrepCommandMessage(GrepWindow& g, uint32_t msg, uintptr_t wParam, intptr_t lParam,
                              intptr_t* result);
// The idle, running and paused states of buttons 100 to 102, the export item, timer 1 and the cursor.
void SetGrepRunControls(GrepWindow& g, bool pause, bool resume, bool abort);
void RebuildGrepWindowMenu(GrepWindow& g);

// For tests: a master thread that cannot be started; a device resolution in place of the screen's (0: the
// screen's).
void SetGrepRunStartFailure(bool fail);
void SetGrepDeviceDpiForTests(int32_t dpi);

} // namespace grep
