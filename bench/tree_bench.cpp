// rekta-bench tree-fill N [--rounds R]: a tree view filled with N items in the shape of the catalogue's
// category tree (two roots, then ten classes, ten divisions and ten sections below each), one item at a
// time at the end of its parent, then read whole as a backend reads it for its rows. Run under the
// backend REKTA_UI names (headless measures the control alone).
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "bench.h"
#include "platform/base/strings.h"
#include "platform/ui/messages.h"
#include "platform/ui/resource.h"
#include "platform/ui/tree_view.h"
#include "platform/ui/window.h"

namespace {

namespace ui = platform::ui;

ui::TreeItem Insert(ui::WindowHandle tree, ui::TreeItem parent, const std::u16string& text) {
    ui::TvInsertStruct ins;
    ins.parent = parent;
    ins.insertAfter = ui::TVI_LAST;
    ins.item.mask = ui::TVIF_TEXT;
    std::u16string copy = text;
    ins.item.text = copy.data();
    return static_cast<ui::TreeItem>(ui::SendMessage(tree, ui::TVM_INSERTITEMW, 0, reinterpret_cast<intptr_t>(&ins)));
}

size_t Count(const std::vector<ui::TreeNode>& nodes) {
    size_t n = nodes.size();
    for (const ui::TreeNode& c : nodes)
        n += Count(c.children);
    return n;
}

int TreeFill(const std::vector<std::string>& args) {
    if (args.empty()) {
        std::fprintf(stderr, "usage: rekta-bench tree-fill N [--rounds R]\n");
        return 2;
    }
    const int total = std::max(1, std::stoi(args[0]));
    int rounds = 3;
    for (size_t i = 1; i + 1 < args.size(); ++i)
        if (args[i] == "--rounds") rounds = std::max(1, std::stoi(args[i + 1]));
    ui::WindowHandle owner =
        ui::CreateWindowEx(0, ui::kStaticClass, u"tree-fill", ui::WS_OVERLAPPEDWINDOW, 0, 0, 400, 600, 0, 0, nullptr);
    ui::WindowHandle tree = ui::CreateWindowEx(0, ui::kTreeViewClass, u"", ui::WS_CHILD | ui::WS_VISIBLE, 0, 0,
                                               400, 600, owner, 100, nullptr);
    if (!tree) {
        std::fprintf(stderr, "tree-fill: no tree view\n");
        return 1;
    }
    std::vector<double> fills, reads;
    size_t read = 0;
    for (int r = 0; r < rounds; ++r) {
        ui::SendMessage(tree, ui::TVM_DELETEITEM, 0, static_cast<intptr_t>(ui::TVI_ROOT));
        const double t0 = bench::NowMs();
        int made = 0;
        for (int kind = 0; kind < 2 && made < total; ++kind) {
            ui::TreeItem root = Insert(tree, ui::TVI_ROOT, kind ? u"児童書" : u"一般書");
            ++made;
            for (int c = 0; c < 10 && made < total; ++c) {
                ui::TreeItem cls = Insert(tree, root, platform::ToU16(int64_t{c}));
                ++made;
                for (int d = 0; d < 10 && made < total; ++d) {
                    ui::TreeItem div = Insert(tree, cls, platform::ToU16(int64_t{c * 10 + d}));
                    ++made;
                    for (int s = 0; s < 10 && made < total; ++s, ++made)
                        Insert(tree, div, platform::ToU16(int64_t{c * 100 + d * 10 + s}));
                }
            }
        }
        const double t1 = bench::NowMs();
        read = Count(ui::TreeViewNodes(tree));
        const double t2 = bench::NowMs();
        fills.push_back(t1 - t0);
        reads.push_back(t2 - t1);
    }
    std::sort(fills.begin(), fills.end());
    std::sort(reads.begin(), reads.end());
    std::printf("items=%zu rounds=%d ms_fill_median=%.2f ms_read_median=%.2f\n", read, rounds,
                fills[fills.size() / 2], reads[reads.size() / 2]);
    ui::DestroyWindow(owner);
    return read == static_cast<size_t>(total) ? 0 : 1;
}

const bench::BenchCommand kTreeFill("tree-fill", "N [--rounds R]", TreeFill);

} // namespace
