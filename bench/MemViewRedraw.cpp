// Prints the CPU time of a memory view redraw with every byte of the image
// defined and the selection list full: the page computed from the image, the
// whole grid painted, and the one cell that typing changes painted.
#include "core/MMemory.h"
#include "core/MPreferences.h"
#include "core/MRunState.h"
#include "core/MSelections.h"
#include "ui/widgets/TMemView.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <cstdio>
#include <ctime>
#include <functional>

namespace {
double CpuMicroseconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e6 + t.tv_nsec / 1e3;
}

// Mean CPU time of one run of f, over enough runs to last a while.
double Time(int runs, const std::function<void(int)> &f) {
    f(0); // warm the caches and the glyphs
    const double start = CpuMicroseconds();
    for (int i = 0; i < runs; ++i)
        f(i);
    return (CpuMicroseconds() - start) / runs;
}
} // namespace

int main(int argc, char **argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    MPreferences::SetDefaultPreferences();
    MMemory::InitMemory();
    uint32_t seed = 1;
    for (int32_t a = 0; a <= MMemory::MemoryEnd; ++a) {
        seed = seed * 1103515245u + 12345u;
        MMemory::PutByte(a, uint8_t(seed >> 16));
        MMemory::SetDefined(a, true);
        MMemory::SetInSync(a, (seed >> 8) & 1);
    }
    MSelections::ClearSelections();
    for (int i = 0; i < MSelections::MaxRanges; ++i)
        MSelections::AddSelection(i * 0x4000, i * 0x4000 + 0x37);
    MRunState::KernelAreaStart = 0xF600;
    MRunState::KernelAreaEnd = 0xFFFF;

    MemoryViewPanel panel;
    panel.show();
    TMemView &grid = *panel.Grid();
    MemView &view = panel.View();
    QImage canvas(grid.size(), QImage::Format_ARGB32_Premultiplied);
    const int runs = 2000;

    // Every redraw shows another page, so every cell changes.
    const double refresh = Time(runs, [&](int i) {
        view.GotoPage((i * 0x1234) % MemView::LastFirstLine);
        view.RefreshMemory();
        view.TakeChanges();
    });
    const double paintAll = Time(runs, [&](int i) {
        view.GotoPage((i * 0x1234) % MemView::LastFirstLine);
        view.RefreshMemory();
        view.TakeChanges();
        grid.render(&canvas);
    });
    const QRegion oneCell(grid.CellRect(0x35));
    const double paintCell = Time(runs, [&](int) { grid.render(&canvas, grid.CellRect(0x35).topLeft(), oneCell); });

    std::printf("memory view redraw, full image, %d selected ranges, %d runs each (CPU time)\n",
                int(MSelections::SelectionList.SelectionCount), runs);
    std::printf("  page from the image (256 cells, rows):  %8.1f us\n", refresh);
    std::printf("  page from the image and whole grid painted: %8.1f us\n", paintAll);
    std::printf("  one changed cell painted:              %8.1f us\n", paintCell);
    return 0;
}
