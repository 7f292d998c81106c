// The go-to-page dialog driven headless over a view of five pages of which two are cover pages: the
// numbers it offers, typed and stepped texts, refused texts, and the page it makes current.
#include "pageview/go_to_page_dialog.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "pageview/page_view.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/message_box.h"
#include "platform/ui/window.h"
#include "resources/go_to_page_dialog.h"
#include "settings/dialog_window.h"

namespace pageview {
namespace {

namespace ui = platform::ui;
using namespace resources;

class GoToPageDialog : public ::testing::Test {
protected:
    void SetUp() override { platform::ClearRecordedMessageBoxes(); }
    void TearDown() override { ui::SetModalDriver(nullptr); }
    void MakeView(int pages, int cover, int current) {
        holder = std::make_unique<PageView>();
        PageView& view = *holder;
        view.coverPages = cover;
        view.pageAreaOffsetY = 5;
        for (int i = 0; i < pages; ++i) {
            frames[i].top = 5 + 100 * i;
            view.pageIndex.push_back({frames[i].top + 90, &frames[i]});
        }
        view.pageCount = pages;
        view.currentPageNumber = current;
        view.currentPage = &frames[current - 1];
    }
    bool Run(const std::function<void(platform::WindowHandle)>& drive, int32_t& scroll) {
        ui::SetModalDriver([&](platform::WindowHandle d) {
            EXPECT_EQ(settings::CurrentDialogWindow(), d);
            drive(d);
        });
        const bool r = ShowGoToPageDialog(0, *holder, scroll);
        EXPECT_EQ(settings::CurrentDialogWindow(), 0u);
        return r;
    }
    static void Spin(platform::WindowHandle d, bool up) { ui::UserSpin(ui::GetDlgItem(d, kGoToPageSpin), up); }
    static std::u16string Text(platform::WindowHandle d) { return ui::GetDlgItemText(d, kGoToPageEdit); }

    std::unique_ptr<PageView> holder;
    PageFrame frames[8];
};

// With two cover pages and five pages the numbers run from -1 to 3; the arrows stop at both ends and
// OK with 1 shows the third page.
TEST_F(GoToPageDialog, OffersTheShownNumbersAndGoesToTheChosenPage) {
    MakeView(5, 2, 4);
    std::u16string caption, first, afterUps, afterDowns, okText;
    int32_t scroll = -1;
    const bool ok = Run(
        [&](platform::WindowHandle d) {
            caption = ui::GetWindowText(d);
            first = Text(d);
            for (int i = 0; i < 4; ++i)
                Spin(d, true);
            afterUps = Text(d);
            for (int i = 0; i < 8; ++i)
                Spin(d, false);
            afterDowns = Text(d);
            ui::UserType(ui::GetDlgItem(d, kGoToPageEdit), u"1");
            ui::UserClick(ui::GetDlgItem(d, ui::IDOK));
        },
        scroll);
    EXPECT_TRUE(ok);
    EXPECT_EQ(caption, u"指定ページへ移動");
    EXPECT_EQ(first, u"2");
    EXPECT_EQ(afterUps, u"3");
    EXPECT_EQ(afterDowns, u"-1");
    EXPECT_EQ(holder->currentPageNumber, 3);
    EXPECT_EQ(holder->currentPage, &frames[2]);
    EXPECT_EQ(scroll, 200);
    EXPECT_TRUE(platform::RecordedMessageBoxes().empty());
}

// What the box holds when OK is pressed decides: out-of-range numbers are limited, an empty box is the
// first page, and a number followed by a letter is refused with the dialog kept open.
TEST_F(GoToPageDialog, TypedTextsAreLimitedOrRefused) {
    struct Case {
        int cover;
        const char16_t* typed;
        bool refused;
        int pageNumber; // the current page's place in the chain afterwards
    };
    const Case cases[] = {
        {0, u"", false, 1},  {0, u"99", false, 5}, {0, u"-7", false, 1}, {2, u"", false, 2},
        {0, u"3a", true, 2}, {0, u"x", true, 2},   {0, u" 4", false, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.cover << " '" << std::string(c.typed, c.typed + std::char_traits<char16_t>::length(c.typed)) << "'");
        MakeView(5, c.cover, 2);
        platform::ClearRecordedMessageBoxes();
        bool openAfterOk = false;
        std::u16string afterSpin;
        int32_t scroll = -1;
        const bool ok = Run(
            [&](platform::WindowHandle d) {
                ui::UserType(ui::GetDlgItem(d, kGoToPageEdit), c.typed);
                ui::UserClick(ui::GetDlgItem(d, ui::IDOK));
                // A refusal is a warning box with the dialog still running.
                openAfterOk = !platform::RecordedMessageBoxes().empty();
                if (!openAfterOk) return;
                Spin(d, true);
                afterSpin = Text(d);
                ui::UserClick(ui::GetDlgItem(d, ui::IDCANCEL));
            },
            scroll);
        EXPECT_EQ(ok, !c.refused);
        EXPECT_EQ(openAfterOk, c.refused);
        const auto boxes = platform::RecordedMessageBoxes();
        if (c.refused) {
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].text, u"数値が正しく入力されていません。 ");
            EXPECT_EQ(afterSpin, c.typed); // the arrow changes nothing while the text is no number
        } else {
            EXPECT_TRUE(boxes.empty());
        }
        EXPECT_EQ(holder->currentPageNumber, c.pageNumber);
    }
}

} // namespace
} // namespace pageview
