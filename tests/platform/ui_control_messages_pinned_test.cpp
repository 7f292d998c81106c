// The built-in controls pinned by what they answer: each control gets a run of messages and user actions
// that reaches both ends of its ranges, past them, and its error answers; every answer, the state it
// leaves (text, selection, position, count) and each notification its parent gets are written out, one
// digest per control, so that a slip in a clamp, an index or a notification changes its row.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>

#include "../support/text_digest.h"
#include "platform/base/strings.h"
#include "platform/ui/controls.h"
#include "platform/ui/resource.h"
#include "platform/ui/window.h"
#include "support/ui_test_support.h"

namespace {

using namespace platform::ui;
using rekta::testing::TextDigest;

// What the parent was told, written down as it arrives (a notification's header lives only during the
// call).
std::string& Told() {
    // One buffer for the process, since ParentProc has no argument through which it could reach a
    // Script.
    static std::string told;
    return told;
}

// Appends each notification as a short token and still passes the message on to DefWindowProc.
// WM_COMMAND gives the code, then the control id, so code 1 from control 101 reads " cmd1/101"; a
// scroll message gives the request, then the position, so request 5 at 40 on a horizontal bar
// reads " h5:40".
intptr_t ParentProc(WindowHandle w, uint32_t msg, uintptr_t wParam, intptr_t lParam) {
    std::string& o = Told();
    if (msg == WM_COMMAND)
        o += " cmd" + std::to_string(HiWord(wParam)) + "/" + std::to_string(LoWord(wParam));
    else if (msg == WM_NOTIFY)
        o += " notify" + std::to_string(reinterpret_cast<const NotifyHeader*>(lParam)->code);
    else if (msg == WM_VSCROLL || msg == WM_HSCROLL)
        o += (msg == WM_VSCROLL ? " v" : " h") + std::to_string(LoWord(wParam)) + ":" +
             std::to_string(HiWord(wParam));
    return DefWindowProc(w, msg, wParam, lParam);
}

// Runs one control at a time under a recording parent. Make chooses the control, the step methods
// append to the transcript in o_, and Take hands it over and empties it for the next control.
class Script {
public:
    Script() {
        static const bool registered = [] {
            WindowClass c;
            c.name = u"PINNEDCONTROLPARENT";
            c.proc = ParentProc;
            return RegisterClass(c);
        }();
        (void)registered;
        parent_ = CreateWindowEx(0, u"PINNEDCONTROLPARENT", u"parent", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300, 0,
                                 0, nullptr);
    }
    ~Script() { DestroyWindow(parent_); }

    // The former control is not destroyed here and stays under the parent with the same id 101.
    // The pump comes before the clear, so that what creation made the parent hear does not count
    // against the first step.
    WindowHandle Make(const char16_t* cls, uint32_t style, const char16_t* text = u"") {
        control_ = CreateWindowEx(0, cls, text, WS_CHILD | WS_VISIBLE | style, 10, 10, 200, 24, parent_, 101,
                                  nullptr);
        ui_test::PumpPending();
        Told().clear();
        return control_;
    }
    // One message: its answer, then what the parent was told meanwhile.
    intptr_t Send(const char* name, uint32_t msg, uintptr_t wParam = 0, intptr_t lParam = 0) {
        Told().clear();
        const intptr_t r = SendMessage(control_, msg, wParam, lParam);
        // Pumped before writing, so that notifications the control posted instead of sending land
        // on this step's line.
        ui_test::PumpPending();
        o_ << name << " = " << r << Told() << "\n";
        Told().clear();
        return r;
    }
    intptr_t SendText(const char* name, uint32_t msg, uintptr_t wParam, const char16_t* text) {
        return Send(name, msg, wParam, reinterpret_cast<intptr_t>(text));
    }
    // A user action already taken (the call is the argument): its result and what the parent was told.
    void User(const char* name, bool done) {
        // The action ran while the arguments were evaluated, so its notifications are already in
        // Told() and clearing here first would lose them. This relies on the step before having
        // left the buffer empty.
        ui_test::PumpPending();
        o_ << name << " = " << done << Told() << "\n";
        Told().clear();
    }
    void Text() {
        const std::u16string text = GetWindowText(control_);
        o_ << "text " << text.size() << " '" << platform::Utf16ToUtf8(text) << "'\n";
    }
    void Line(const std::string& s) { o_ << s << "\n"; }
    std::string Take() {
        std::string s = o_.str();
        o_.str("");
        return s;
    }
    WindowHandle control() const { return control_; }

private:
    WindowHandle parent_ = 0, control_ = 0;
    std::ostringstream o_;
};

std::string Edits(Script& s) {
    s.Make(kEditClass, ES_AUTOHSCROLL);
    s.SendText("settext", WM_SETTEXT, 0, u"abcdef");
    s.Text();
    uint32_t from = 0, to = 0;
    auto sel = [&](const char* name, intptr_t a, intptr_t b) {
        // EM_GETSEL fills both variables through the pointers. Line writes the values, while the
        // addresses stay out of the transcript, which must be the same on each run.
        s.Send(name, EM_SETSEL, static_cast<uintptr_t>(a), b);
        s.Send("getsel", EM_GETSEL, reinterpret_cast<uintptr_t>(&from), reinterpret_cast<intptr_t>(&to));
        s.Line("sel " + std::to_string(from) + ".." + std::to_string(to));
    };
    sel("setsel 2,4", 2, 4);
    s.SendText("replacesel", EM_REPLACESEL, 1, u"XY");
    s.Text();
    // These four calls try the whole text, reversed ends, both ends past the text and a start of
    // -1, which in Win32 drops the selection.
    sel("setsel 0,-1", 0, -1);
    sel("setsel 5,1", 5, 1);
    sel("setsel 100,200", 100, 200);
    sel("setsel -1,0", -1, 0);
    // Six characters against a limit of 8 leave room for two. Replacement, typing and WM_SETTEXT
    // then go past it, three routes that Win32 does not treat alike.
    s.Send("limit 8", EM_LIMITTEXT, 8);
    s.Send("getlimit", EM_GETLIMITTEXT);
    sel("end", 6, 6);
    s.SendText("replacesel past the limit", EM_REPLACESEL, 1, u"123456");
    s.Text();
    s.User("type past the limit", UserType(s.control(), u"zz"));
    s.Text();
    s.SendText("settext past the limit", WM_SETTEXT, 0, u"0123456789ab");
    s.Text();
    s.Send("limit 0", EM_LIMITTEXT, 0);
    s.Send("getlimit", EM_GETLIMITTEXT);
    s.Send("readonly", EM_SETREADONLY, 1);
    s.User("type into read-only", UserType(s.control(), u"q"));
    s.Text();
    s.Send("readonly off", EM_SETREADONLY, 0);
    s.Send("lines", EM_GETLINECOUNT);

    s.Make(kEditClass, ES_MULTILINE | ES_WANTRETURN);
    // Three line breaks make four lines, the third of them empty; in Win32 an edit with no text
    // still counts as one line.
    s.SendText("settext", WM_SETTEXT, 0, u"one\r\ntwo\r\n\r\nfour");
    s.Send("lines", EM_GETLINECOUNT);
    s.SendText("settext empty", WM_SETTEXT, 0, u"");
    s.Send("lines", EM_GETLINECOUNT);

    s.Make(kEditClass, ES_NUMBER);
    s.User("type digits and letters", UserType(s.control(), u"12a3"));
    s.Text();
    return s.Take();
}

// Runs the same script for each style. Later indexes are built from the control's own answers, n
// and current, so that they still point at the ends and at the selected item when sorting changes
// the order.
std::string Combos(Script& s, uint32_t style) {
    s.Make(kComboBoxClass, style);
    for (const char16_t* t : {u"pear", u"apple", u"Plum", u"apricot"})
        s.SendText("add", CB_ADDSTRING, 0, t);
    // In Win32 CB_INSERTSTRING keeps to the index given even in a sorted list, -1 appends, and an
    // index past the count is refused. Four adds and two inserts then make n 6.
    s.SendText("insert at 1", CB_INSERTSTRING, 1, u"fig");
    s.SendText("insert at -1", CB_INSERTSTRING, static_cast<uintptr_t>(-1), u"zest");
    s.SendText("insert past the end", CB_INSERTSTRING, 99, u"nope");
    const intptr_t n = s.Send("count", CB_GETCOUNT);
    for (intptr_t i = 0; i < n; ++i) {
        // CB_GETLBTEXT is given no buffer size, so each string must stay below 32 units; zeroing
        // per item keeps an earlier text from showing when a call writes nothing.
        char16_t buffer[32]{};
        s.Send("len", CB_GETLBTEXTLEN, static_cast<uintptr_t>(i));
        s.Send("text", CB_GETLBTEXT, static_cast<uintptr_t>(i), reinterpret_cast<intptr_t>(buffer));
        s.Line(platform::Utf16ToUtf8(buffer));
    }
    s.Send("len past the end", CB_GETLBTEXTLEN, static_cast<uintptr_t>(n));
    // The search begins after the given index, so -1 covers the list from its first item, and n -
    // 1 can find something only by wrapping round to the top.
    s.SendText("find ap", CB_FINDSTRING, static_cast<uintptr_t>(-1), u"ap");
    s.SendText("find ap after 1", CB_FINDSTRING, 1, u"ap");
    s.SendText("find AP after the last", CB_FINDSTRING, static_cast<uintptr_t>(n - 1), u"AP");
    s.SendText("find exact apple", CB_FINDSTRINGEXACT, static_cast<uintptr_t>(-1), u"APPLE");
    s.SendText("find exact ap", CB_FINDSTRINGEXACT, static_cast<uintptr_t>(-1), u"ap");
    s.SendText("find none", CB_FINDSTRING, static_cast<uintptr_t>(-1), u"kiwi");
    s.Send("cursel", CB_GETCURSEL);
    s.Send("setcursel last", CB_SETCURSEL, static_cast<uintptr_t>(n - 1));
    s.Send("setcursel past", CB_SETCURSEL, static_cast<uintptr_t>(n));
    s.Send("cursel", CB_GETCURSEL);
    s.SendText("selectstring pl", CB_SELECTSTRING, static_cast<uintptr_t>(-1), u"pl");
    const intptr_t current = s.Send("cursel", CB_GETCURSEL);
    s.Text();
    // Unsorted, Plum is at 3 and this insertion pushes it to 4; the read after it tells whether
    // the selection follows the item or stays on the index.
    s.SendText("insert at the current", CB_INSERTSTRING, static_cast<uintptr_t>(current), u"kiwi");
    s.Send("cursel", CB_GETCURSEL);
    // The list now has n + 1 items, so n + 1 is the append position and then the index of lime.
    // The two deletes bring the count back to n.
    s.SendText("insert at the count", CB_INSERTSTRING, static_cast<uintptr_t>(n + 1), u"lime");
    s.Send("delete it", CB_DELETESTRING, static_cast<uintptr_t>(n + 1));
    s.Send("delete the inserted", CB_DELETESTRING, static_cast<uintptr_t>(current));
    s.Send("setitemdata 2", CB_SETITEMDATA, 2, 77);
    s.Send("getitemdata 2", CB_GETITEMDATA, 2);
    s.Send("getitemdata past", CB_GETITEMDATA, static_cast<uintptr_t>(n));
    s.Send("delete 0", CB_DELETESTRING, 0);
    s.Send("cursel", CB_GETCURSEL);
    s.Send("delete past", CB_DELETESTRING, static_cast<uintptr_t>(n));
    s.User("user selects 1", UserSelect(s.control(), 1));
    s.Send("cursel", CB_GETCURSEL);
    s.Text();
    s.User("drop down", UserDropDown(s.control(), true));
    s.Send("dropped", CB_GETDROPPEDSTATE);
    s.User("close up", UserDropDown(s.control(), false));
    s.Send("count", CB_GETCOUNT);
    s.Send("reset", CB_RESETCONTENT);
    s.Send("count", CB_GETCOUNT);
    s.Send("cursel", CB_GETCURSEL);
    return s.Take();
}

// In Win32 LB_SETCURSEL belongs to single selection, LB_SETSEL and LB_GETSELCOUNT to multiple
// selection. Both styles get all three, so each transcript also holds the error answers to the
// other style's messages.
std::string Lists(Script& s, uint32_t style) {
    s.Make(kListBoxClass, LBS_NOTIFY | style);
    for (const char16_t* t : {u"delta", u"alpha", u"Charlie", u"bravo", u"echo", u"alphabet"})
        s.SendText("add", LB_ADDSTRING, 0, t);
    s.SendText("insert at 0", LB_INSERTSTRING, 0, u"zulu");
    const intptr_t n = s.Send("count", LB_GETCOUNT);
    for (intptr_t i = 0; i < n; ++i) {
        char16_t buffer[32]{};
        s.Send("text", LB_GETTEXT, static_cast<uintptr_t>(i), reinterpret_cast<intptr_t>(buffer));
        s.Line(platform::Utf16ToUtf8(buffer));
    }
    s.SendText("find alpha", LB_FINDSTRING, static_cast<uintptr_t>(-1), u"alpha");
    // Unsorted, alpha is at 2 and the next match is alphabet at 6. Sorted, with zulu inserted at
    // 0, alpha is at 1 and alphabet at 2, so the search has to wrap back to 1.
    s.SendText("find alpha after it", LB_FINDSTRING, 2, u"alpha");
    s.SendText("find exact alpha", LB_FINDSTRINGEXACT, static_cast<uintptr_t>(-1), u"ALPHA");
    s.Send("setcursel 3", LB_SETCURSEL, 3);
    s.Send("cursel", LB_GETCURSEL);
    s.Send("setsel 1 on", LB_SETSEL, 1, 1);
    s.Send("setsel all on", LB_SETSEL, 1, -1);
    s.Send("selcount", LB_GETSELCOUNT);
    s.Send("setsel 2 off", LB_SETSEL, 0, 2);
    s.Send("getsel 2", LB_GETSEL, 2);
    s.Send("getsel past", LB_GETSEL, static_cast<uintptr_t>(n));
    s.Send("selcount", LB_GETSELCOUNT);
    s.Send("settop 4", LB_SETTOPINDEX, 4);
    s.Send("top", LB_GETTOPINDEX);
    s.Send("settop past", LB_SETTOPINDEX, static_cast<uintptr_t>(n + 3));
    s.Send("top", LB_GETTOPINDEX);
    s.Send("delete last", LB_DELETESTRING, static_cast<uintptr_t>(n - 1));
    s.Send("count", LB_GETCOUNT);
    s.User("user selects 2", UserSelect(s.control(), 2));
    s.Send("cursel", LB_GETCURSEL);
    s.Send("reset", LB_RESETCONTENT);
    s.Send("cursel", LB_GETCURSEL);
    return s.Take();
}

// An owner-drawn list three items high: arrow keys and clicks move the selection and keep it in view.
std::string OwnerDrawnLists(Script& s) {
    s.Make(kListBoxClass, LBS_OWNERDRAWFIXED | LBS_HASSTRINGS | LBS_NOTIFY);
    // Make gives the control a height of 24, and 24 / 8 is three rows.
    s.Send("item height 8", LB_SETITEMHEIGHT, 0, 8);
    for (const char16_t* t : {u"a", u"b", u"c", u"d", u"e", u"f"})
        s.SendText("add", LB_ADDSTRING, 0, t);
    auto key = [&](const char* name, uint32_t vk) {
        s.Send(name, WM_KEYDOWN, vk);
        s.Send("cursel", LB_GETCURSEL);
        s.Send("top", LB_GETTOPINDEX);
    };
    key("down from none", VK_DOWN);
    // Seven Downs in all for six items, then six Ups, go at least one press past each end.
    for (int i = 0; i < 6; ++i)
        key("down", VK_DOWN);
    for (int i = 0; i < 6; ++i)
        key("up", VK_UP);
    // y = 20 lies in row 20 / 8 = 2 counted from the top item, so the item chosen depends on how
    // far the list is scrolled.
    s.Send("click the third row", WM_LBUTTONDOWN, 0, MakeLParam(5, 20));
    s.Send("cursel", LB_GETCURSEL);
    s.Send("top", LB_GETTOPINDEX);
    return s.Take();
}

std::string UpDowns(Script& s, uint32_t style) {
    s.Make(kUpDownClass, style);
    s.Send("range", UDM_GETRANGE);
    s.Send("pos", UDM_GETPOS32);
    s.User("spin up", UserSpin(s.control(), true));
    s.Send("pos", UDM_GETPOS32);
    // UDM_SETRANGE takes the upper end in the low word and the lower end in the high word, so (10,
    // 0) is 0..10; the track bar's TBM_SETRANGE has them the other way round.
    s.Send("setrange 0..10", UDM_SETRANGE, 0, MakeLParam(10, 0));
    s.Send("setpos 50", UDM_SETPOS, 0, 50);
    s.Send("pos", UDM_GETPOS);
    s.Send("setpos -3", UDM_SETPOS32, 0, -3);
    s.Send("pos", UDM_GETPOS32);
    s.Send("setpos 10", UDM_SETPOS32, 0, 10);
    s.User("spin up at the top", UserSpin(s.control(), true));
    s.Send("pos", UDM_GETPOS32);
    s.User("spin down", UserSpin(s.control(), false));
    s.Send("pos", UDM_GETPOS32);
    int32_t lo = 0, hi = 0;
    s.Send("setrange32 -5..5", UDM_SETRANGE32, static_cast<uintptr_t>(-5), 5);
    s.Send("getrange32", UDM_GETRANGE32, reinterpret_cast<uintptr_t>(&lo), reinterpret_cast<intptr_t>(&hi));
    s.Line("range " + std::to_string(lo) + ".." + std::to_string(hi));
    s.Send("setpos 5", UDM_SETPOS32, 0, 5);
    // At the end of -5..5 a spin tells the two styles apart: in Win32 a plain up-down stays at 5
    // and a UDS_WRAP one goes round to -5.
    s.User("spin up at the top", UserSpin(s.control(), true));
    s.Send("pos", UDM_GETPOS32);
    s.Send("setpos -5", UDM_SETPOS32, 0, -5);
    s.User("spin down at the bottom", UserSpin(s.control(), false));
    s.Send("pos", UDM_GETPOS32);
    // With the ends reversed, Win32 moves up toward the upper end, so up from 4 counts down to 3.
    s.Send("setrange32 reversed 9..1", UDM_SETRANGE32, 9, 1);
    s.Send("setpos 4", UDM_SETPOS32, 0, 4);
    s.User("spin up", UserSpin(s.control(), true));
    s.Send("pos", UDM_GETPOS32);
    return s.Take();
}

std::string TrackBars(Script& s) {
    s.Make(kTrackBarClass, TBS_HORZ);
    s.Send("min", TBM_GETRANGEMIN);
    s.Send("max", TBM_GETRANGEMAX);
    s.Send("setrange 10..90", TBM_SETRANGE, 1, MakeLParam(10, 90));
    s.Send("setpos 150", TBM_SETPOS, 1, 150);
    s.Send("pos", TBM_GETPOS);
    s.Send("setpos 5", TBM_SETPOS, 1, 5);
    s.Send("pos", TBM_GETPOS);
    s.Send("setpos 90", TBM_SETPOS, 1, 90);
    // The position is at 90 when the upper end drops to 50, which leaves it outside; the next call
    // then puts the lower end, 60, above the upper one.
    s.Send("setrangemax 50", TBM_SETRANGEMAX, 1, 50);
    s.Send("pos", TBM_GETPOS);
    s.Send("setrangemin 60", TBM_SETRANGEMIN, 1, 60);
    s.Send("min", TBM_GETRANGEMIN);
    s.Send("pos", TBM_GETPOS);
    s.Send("setpagesize 7", TBM_SETPAGESIZE, 0, 7);
    s.Send("pagesize", TBM_GETPAGESIZE);
    s.Send("setlinesize 3", TBM_SETLINESIZE, 0, 3);
    s.Send("linesize", TBM_GETLINESIZE);
    s.Send("setrange 0..100", TBM_SETRANGE, 1, MakeLParam(0, 100));
    s.User("track to 40", UserTrack(s.control(), 40));
    s.Send("pos", TBM_GETPOS);
    s.User("track past the end", UserTrack(s.control(), 140, TB_THUMBTRACK));
    s.Send("pos", TBM_GETPOS);
    return s.Take();
}

std::string Buttons(Script& s) {
    for (uint32_t style : {BS_AUTOCHECKBOX, BS_AUTO3STATE, BS_CHECKBOX, BS_PUSHBUTTON}) {
        s.Make(kButtonClass, style, u"b");
        s.Line("style " + std::to_string(style));
        s.Send("check", BM_GETCHECK);
        // In Win32 the auto styles change their own check on a click and BS_CHECKBOX leaves that
        // to the parent. BM_CLICK and two user clicks make three, a full round of a three-state
        // box: 0, 1, 2, 0.
        s.Send("click", BM_CLICK);
        s.Send("check", BM_GETCHECK);
        s.User("user click", UserClick(s.control()));
        s.Send("check", BM_GETCHECK);
        s.User("user click", UserClick(s.control()));
        s.Send("check", BM_GETCHECK);
        s.Send("setcheck 2", BM_SETCHECK, BST_INDETERMINATE);
        s.Send("check", BM_GETCHECK);
        s.Send("setstate", BM_SETSTATE, 1);
        s.Send("state", BM_GETSTATE);
    }
    return s.Take();
}

std::string ScrollBars(Script& s) {
    s.Make(kScrollBarClass, SBS_VERT);
    // Sets only the fields named by mask, so the zeros passed for the others are ignored, then
    // reads all back. In Win32 the last position is max - page + 1: for 0..100 and a page of 10
    // that is 91, so 95 is past it.
    auto set = [&](const char* name, uint32_t mask, int32_t min, int32_t max, uint32_t page, int32_t pos) {
        ScrollInfo in;
        in.mask = mask;
        in.min = min;
        in.max = max;
        in.page = page;
        in.pos = pos;
        const int32_t r = SetScrollInfo(s.control(), SB_CTL, &in, false);
        ScrollInfo out;
        out.mask = SIF_ALL;
        GetScrollInfo(s.control(), SB_CTL, &out);
        s.Line(std::string(name) + " = " + std::to_string(r) + " range " + std::to_string(out.min) + ".." +
               std::to_string(out.max) + " page " + std::to_string(out.page) + " pos " +
               std::to_string(out.pos));
    };
    set("all", SIF_ALL, 0, 100, 10, 50);
    set("pos past the end", SIF_POS, 0, 0, 0, 95);
    set("pos at the end", SIF_POS, 0, 0, 0, 91);
    set("pos before the start", SIF_POS, 0, 0, 0, -4);
    set("page larger than the range", SIF_PAGE, 0, 0, 500, 0);
    set("page zero", SIF_PAGE, 0, 0, 0, 0);
    set("range reversed", SIF_RANGE, 30, 20, 0, 0);
    set("range of one", SIF_RANGE | SIF_POS, 7, 7, 0, 9);
    set("negative range", SIF_ALL, -50, -10, 5, -60);
    return s.Take();
}

// Builds a source line for the pinned table. The digest takes 21 characters, 0x with 16 digits and
// ull, and fits the buffer with its null.
std::string Row(const char* name, const std::string& dump) {
    char digest[32];
    std::snprintf(digest, sizeof digest, "0x%016llxull",
                  static_cast<unsigned long long>(TextDigest::Of(dump)));
    return std::string("        {\"") + name + "\", " + digest + "},";
}

// Values were taken from the controls as they stand, their answers at the ends of each range checked by
// eye against the platform's documented behaviour; a change meant to move an answer updates them: run the
// binary with REKTA_PRINT_PINNED=1 and paste the rows it prints.
TEST(PinnedControls, AnswersAtTheEndsOfEveryRange) {
    struct Expected {
        const char* name;
        uint64_t digest;
    };
    const std::vector<Expected> pinned = {
        // clang-format off
        {"edits", 0xb445ad36066407a6ull},
        {"drop-down list", 0x66cf374a3ecd5175ull},
        {"sorted drop-down", 0xa879b126b8bf5a55ull},
        {"list", 0x00a1a1ef20b76529ull},
        {"sorted multiple-selection list", 0x20b467fe45f2d58dull},
        {"owner-drawn list", 0xc27e0cc44a143b61ull},
        {"up-down", 0x05e1eca2470e8c5dull},
        {"wrapping up-down", 0x5f0639ce949b541full},
        {"track bar", 0x0bb2ace29593c242ull},
        {"buttons", 0xc90b166c9b5165adull},
        {"scroll bar", 0xd6c16a4cb697ccc8ull},
        // clang-format on
    };
    Script s;
    // A braced list is evaluated from left to right, so the controls take their turns on the one
    // Script in this order.
    const std::pair<const char*, std::string> runs[] = {
        {"edits", Edits(s)},
        {"drop-down list", Combos(s, CBS_DROPDOWNLIST)},
        {"sorted drop-down", Combos(s, CBS_DROPDOWN | CBS_SORT)},
        {"list", Lists(s, 0)},
        {"sorted multiple-selection list", Lists(s, LBS_SORT | LBS_MULTIPLESEL)},
        {"owner-drawn list", OwnerDrawnLists(s)},
        {"up-down", UpDowns(s, 0)},
        {"wrapping up-down", UpDowns(s, UDS_WRAP)},
        {"track bar", TrackBars(s)},
        {"buttons", Buttons(s)},
        {"scroll bar", ScrollBars(s)},
    };
    for (const auto& [name, dump] : runs) {
        if (rekta::testing::PrintPinnedValues()) std::printf("%s\n", Row(name, dump).c_str());
        const Expected* e = nullptr;
        for (const Expected& x : pinned)
            if (std::string(x.name) == name) e = &x;
        // A run with no row fails like a changed one. ADD_FAILURE lets the loop go on, so each
        // control that changed is reported, with its transcript, since a digest cannot tell which
        // answer moved.
        if (!e || TextDigest::Of(dump) != e->digest)
            ADD_FAILURE() << name << " now answer\n" << dump << "their row:\n" << Row(name, dump);
    }
}

} // namespace
