// treewright-screenshot <file.png>: writes a fresh demo site into a temporary folder, starts the
// real main window on it offscreen, selects the Sales call handler and opens its branch, and saves
// the window as a picture. The README's picture is made with it.

#include "app/Assembly.h"
#include "data/SharedState.h"
#include "mainwindow/frmMain.h"
#include "server/SiteWriter.h"
#include "support/UnattendedRun.h"
#include "tree/TreeRowModel.h"
#include "widgets/OutlineGrid.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPixmap>
#include <QTemporaryDir>
#include <cstdio>

namespace {

// Walks the children of parent through firstChildRow and nextSiblingRow until a negative row ends
// the list, and returns the first row whose ChildAlias cell equals alias, or -1 when no child has
// it.
int childRow(const OutlineGrid& grid, int parent, const QString& alias)
{
    for (int row = grid.firstChildRow(parent); row >= 0; row = grid.nextSiblingRow(row))
        if (grid.cellText(row, TreeColumn::ChildAlias) == alias)
            return row;
    return -1;
}

// Sends the press and the release straight to widget, whatever has focus, then runs pending events
// so the widget's reaction is in place before the next step.
void press(QWidget* widget, Qt::Key key)
{
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(widget, &down);
    QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(widget, &up);
    QApplication::processEvents();
}

} // namespace

int main(int argc, char** argv)
{
    // Must happen before QApplication is built; a platform the caller already chose is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Treewright"));
    // Checked after QApplication has taken the arguments it recognizes out of argc and argv, so
    // only the output file should remain.
    if (argc != 2) {
        std::fprintf(stderr, "usage: treewright-screenshot <file.png>\n");
        return 2;
    }
    const QString output = QString::fromLocal8Bit(argv[1]);

    // The demo site lives only as long as main runs; the folder is removed when temp is destroyed.
    QTemporaryDir temp;
    const QString root = temp.filePath(QStringLiteral("demo-site"));
    writeDemoSite(root);

    UnattendedRun run(root, temp.path());
    SharedState& state = run.state();
    Assembly program(state);
    frmMain& window = program.window();
    window.Form_Load(QApplication::arguments());
    window.show();
    // Lets the shown window lay itself out and fill the tree before its rows are searched.
    QApplication::processEvents();

    OutlineGrid& grid = program.treeGrid();
    // Row 0 is the root; the Sales handler is its child with alias 1.
    const int sales = childRow(grid, 0, QStringLiteral("1"));
    if (sales < 0) {
        std::fprintf(stderr, "the demo tree has no key 1 under its root\n");
        return 1;
    }
    grid.setRow(sales);
    QApplication::processEvents();
    // Right opens the selected branch; without an ATTree child the picture is taken with the
    // branch closed.
    if (QWidget* tree = window.findChild<QWidget*>(QStringLiteral("ATTree")))
        press(tree, Qt::Key_Right);
    QApplication::processEvents();

    if (!window.grab().save(output)) {
        std::fprintf(stderr, "could not write %s\n", qPrintable(output));
        return 1;
    }
    std::printf("wrote %s (%dx%d)\n", qPrintable(output), window.width(), window.height());
    // A message box shown anywhere in the run makes the exit code 1, even though the picture was
    // saved.
    return run.messagesShown() == 0 ? 0 : 1;
}
