// The back-and-forward history: which places it keeps, which becomes current, and what it tells the bar.
#include <gtest/gtest.h>

#include <sstream>

#include "platform/base/strings.h"
#include "viewer/navigation_history.h"

using namespace viewer;

namespace {

// Drives a navigation history without a window and checks it through its public fields and the
// messages it sends. Scripted steps are replayed on a new history, a callback in its send member
// catches the outgoing messages, and the final entries, current index and button states are
// compared with expected values. Settings are attached before the first push, because the
// single-window flag, the document path and the window list are set there. Two further tests look
// at the exact messages and return values of a push, and at how the sequence numbers of other
// windows decide the two buttons.
struct Step {
    const char* op;   // "push", "back", "trim"
    const char* path; // for push
    int64_t position;
};

// One script with its expected end state. Steps written as {"back"} or {"trim"} leave path null
// and position 0, so only the push branch may read them.
struct Case {
    const char* name;
    bool singleWindow;
    std::vector<Step> steps;
    const char* entries; // paths, oldest first, separated by '|'
    // Index into entries counted from the oldest, so 0 means nothing earlier is left in the list.
    int current;
    bool forward, back; // the last states the history sent
};

// Shows paths only: two positions in one document read as "/t/A.txt|/t/A.txt", and the expected
// index tells which of them is current.
std::string Joined(const NavigationHistory& h) {
    std::string out;
    for (const auto& e : h.entries)
        out += (out.empty() ? "" : "|") + platform::Utf16ToUtf8(e.path);
    return out;
}

// In the first case two steps back from C leave index 0; pushing D then removes B and C, giving A
// and D with index 1.
TEST(NavigationHistoryTest, KeepsThePlacesTheReaderOpened) {
    const Case cases[] = {
        {"open after going back drops the forward places",
         true,
         {{"push", "/t/A.txt", 0},
          {"push", "/t/B.txt", 0},
          {"push", "/t/C.txt", 0},
          {"back"},
          {"back"},
          {"push", "/t/D.txt", 0}},
         "/t/A.txt|/t/D.txt",
         1,
         false,
         true},
        {"coming back to the forward place makes it current",
         true,
         {{"push", "/t/A.txt", 0}, {"push", "/t/B.txt", 7}, {"back"}, {"push", "/t/B.txt", 7}},
         "/t/A.txt|/t/B.txt",
         1,
         false,
         true},
        {"the same place twice is one entry",
         true,
         {{"push", "/t/A.txt", 5}, {"push", "/t/A.txt", 5}},
         "/t/A.txt",
         0,
         false,
         false},
        {"another position of the same document is a new entry",
         true,
         {{"push", "/t/A.txt", 5}, {"push", "/t/A.txt", 9}},
         "/t/A.txt|/t/A.txt",
         1,
         false,
         true},
        {"fragments of one page are one place",
         true,
         {{"push", "https://example.org/p.html#one", 0}, {"push", "https://example.org/p.html#two", 0}},
         "https://example.org/p.html",
         0,
         false,
         false},
        {"a file name with a hash stays whole",
         true,
         {{"push", "/t/No#1.txt", 0}, {"push", "/t/No#2.txt", 0}},
         "/t/No#1.txt|/t/No#2.txt",
         1,
         false,
         true},
        {"an HTML path loses its fragment",
         true,
         {{"push", "/t/page.html#top", 0}},
         "/t/page.html",
         0,
         false,
         false},
        {"trimming keeps the run of the current document",
         false,
         {{"push", "/t/A.txt", 0},
          {"push", "/t/B.txt", 0},
          {"push", "/t/A.txt", 3},
          {"push", "/t/A.txt", 4},
          {"back"},
          {"trim"}},
         "/t/A.txt|/t/A.txt",
         0,
         true,
         false},
        {"trimming keeps a run that starts the history",
         false,
         {{"push", "/t/A.txt", 0}, {"push", "/t/A.txt", 3}, {"push", "/t/B.txt", 0}, {"back"}, {"trim"}},
         "/t/A.txt|/t/A.txt",
         1,
         false,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        settings::AppSettings app{};
        app.sharedSettings.SingleWindow = c.singleWindow;
        NavigationHistory h;
        InitNavigationHistory(h);
        h.settings = &app;
        // -1 stands for no message seen. It matches neither expected value, 0 or 1, so a history
        // that stays silent fails the case.
        int forward = -1, back = -1;
        h.send = [&](uint32_t m) {
            // Both messages of a pair are tested, so other messages, such as the reload one, leave
            // the recorded state alone.
            if (m == kForwardPossibleMessage || m == kForwardImpossibleMessage)
                forward = m == kForwardPossibleMessage;
            if (m == kBackPossibleMessage || m == kBackImpossibleMessage) back = m == kBackPossibleMessage;
        };
        for (const Step& st : c.steps) {
            const std::string op = st.op;
            if (op == "push") {
                PushNavigationEntry(h, platform::Utf8ToUtf16(st.path), st.position, 1);
            } else if (op == "back") {
                // Guards the decrement below, which would otherwise take the index under 0. A
                // failure here ends the whole test, not just this case.
                ASSERT_TRUE(h.HasPrevious());
                // Moving the index sends nothing by itself, so the update has to follow.
                --h.current;
                UpdateNavigationButtons(h);
            } else if (op == "trim") {
                // With A, B, A, A and index 2 after the step back, trimming leaves the last two
                // entries and index 0. The update afterwards is needed because back was possible
                // before the trim and no longer is.
                TrimNavigationHistory(h);
                UpdateNavigationButtons(h);
            }
        }
        EXPECT_EQ(Joined(h), c.entries);
        EXPECT_EQ(h.current, c.current);
        EXPECT_EQ(forward, c.forward ? 1 : 0);
        EXPECT_EQ(back, c.back ? 1 : 0);
    }
}

TEST(NavigationHistoryTest, AddingAPlaceTellsReloadForwardAndBackAndReturnsWhetherItWasNew) {
    settings::AppSettings app{};
    app.sharedSettings.SingleWindow = 1;
    NavigationHistory h;
    InitNavigationHistory(h);
    h.settings = &app;
    std::vector<uint32_t> sent;
    h.send = [&](uint32_t m) { sent.push_back(m); };
    EXPECT_TRUE(PushNavigationEntry(h, u"/t/A.txt", 0, 1));
    // The whole vector is compared, so order and number matter: one reload message, then forward,
    // then back.
    EXPECT_EQ(sent, (std::vector<uint32_t>{kReloadPossibleMessage, kForwardImpossibleMessage,
                                           kBackImpossibleMessage}));
    // Cleared so that the last message checked below must come from the second push.
    sent.clear();
    EXPECT_TRUE(PushNavigationEntry(h, u"/t/B.txt", 0, 1));
    EXPECT_EQ(sent.back(), kBackPossibleMessage);
    // Path and position both equal the current entry, so nothing is added and the result is false.
    EXPECT_FALSE(PushNavigationEntry(h, u"/t/B.txt", 0, 1));
    // Without a path the opened document's path is recorded.
    settings::SetText(app.documentPath, u"/t/C.txt");
    // Only the path is replaced; position 12 and page 3 still come from the arguments.
    EXPECT_TRUE(PushNavigationEntry(h, u"", 12, 3));
    EXPECT_EQ(h.Current()->path, u"/t/C.txt");
    EXPECT_EQ(h.Current()->position, 12);
    EXPECT_EQ(h.Current()->page, 3);
    // An empty history sends nothing on an update.
    NavigationHistory empty;
    InitNavigationHistory(empty);
    bool any = false;
    empty.send = [&](uint32_t) { any = true; };
    UpdateNavigationButtons(empty);
    EXPECT_FALSE(any);
}

// For 5, 2, 9 the own window is 5: the lower 2 makes back possible and the higher 9 makes forward
// possible.
TEST(NavigationHistoryTest, WithSeveralWindowsTheNeighbouringWindowsCountAsBackAndForward) {
    struct Windows {
        const char* name;
        std::vector<int32_t> sequences; // the own window first
        bool forward, back;
    };
    const Windows cases[] = {
        {"lower and higher", {5, 2, 9}, true, true},
        {"only lower", {5, 2}, false, true},
        {"only higher", {5, 9}, true, false},
        {"alone", {5}, false, false},
    };
    for (const Windows& c : cases) {
        SCOPED_TRACE(c.name);
        settings::AppSettings app{};
        app.sharedSettings.SingleWindow = 0;
        app.listCount = static_cast<int16_t>(c.sequences.size());
        // Must match the order of sequences, whose first value belongs to the own window.
        app.ownListPosition = 0;
        for (size_t i = 0; i < c.sequences.size(); ++i) {
            app.windowList[i].window = 100 + i;
            app.windowList[i].sequence = c.sequences[i];
        }
        NavigationHistory h;
        InitNavigationHistory(h);
        h.settings = &app;
        int forward = -1, back = -1;
        h.send = [&](uint32_t m) {
            if (m == kForwardPossibleMessage || m == kForwardImpossibleMessage)
                forward = m == kForwardPossibleMessage;
            if (m == kBackPossibleMessage || m == kBackImpossibleMessage) back = m == kBackPossibleMessage;
        };
        // A single entry has no earlier or later place in the history itself, so a possible
        // direction can only come from the window list.
        PushNavigationEntry(h, u"/t/A.txt", 0, 1);
        UpdateNavigationButtons(h);
        EXPECT_EQ(forward, c.forward ? 1 : 0);
        EXPECT_EQ(back, c.back ? 1 : 0);
    }
}

} // namespace
