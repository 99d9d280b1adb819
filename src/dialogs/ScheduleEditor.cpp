/*
 * Shows one stored schedule as a grid of quarter hours by weekday, lets the user tick cells and a
 * holiday box, and writes them back. ScheduleGridModel holds the tick cells and time labels that
 * the QTableView draws and edits. frmSchedules fills the model from the Schedule table through
 * loadSchedule and reads it back in cmdSave_Click. loadSchedule records the name and row it
 * showed, and Save writes inside one transaction only while the database row still equals that
 * record; otherwise it reloads. Form_Load must finish before a change in the list loads anything,
 * and Form_Resize keeps the width fixed and the controls pinned to the bottom edge.
 */
#include "dialogs/ScheduleEditor.h"

#include "data/SharedState.h"
#include "db/Query.h"
#include "db/Recordset.h"
#include "runtime/ErrorHandling.h"
#include "runtime/SlotGuard.h"
#include "widgets/Named.h"
#include "widgets/Twips.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QHeaderView>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QTableView>
#include <QWindowStateChangeEvent>
#include <optional>

namespace {

// Shown whenever a named schedule has no row, both when loading and when saving.
const QString kNotFound = QStringLiteral("Error! Could not load selected schedule!  Please contact QSD for help.");
// What the editor shows of a schedule; what Save replaces must still be what this read.
const QString kShownColumns = QStringLiteral("Select IgnoreHolidays, Monday, Tuesday, Wednesday, Thursday, Friday, Saturday, "
                                             "Sunday from Schedule where DisplayName = ?1");
// Names the form in error reports and is also the window's object name.
const QString kForm = QStringLiteral("frmSchedules");

// The window's fixed width and smallest height, and the rule's margins, as outer sizes.
constexpr double kWidth = 9720;
constexpr double kMinimumHeight = 4000;
// Twips left between the window's bottom and the screen's bottom when Form_Resize stretches the
// window after a maximise.
constexpr double kBelowScreen = 400;
// The grid ends this far above the window's outer bottom, so at an outer height of 7200 it is 6690
// twips tall.
constexpr double kGridMargin = 510;
// The buttons' top edge sits this far above the outer bottom, so at 7200 they span 6330 to 6705
// twips.
constexpr double kButtonsMargin = 870;
// Borders and caption an undecorated window is taken to have (offscreen, no window manager).
constexpr double kFrameWidth = 120;
constexpr double kFrameHeight = 465;
constexpr int kMorningRow = 28; // 07:00

// Error details for one handler, naming the procedure together with this form so a report says
// where it arose.
StepErrors errorsIn(const char* procedure)
{
    return StepErrors::shownAs(inProcedure(QString::fromLatin1(procedure), QStringLiteral("Form"), kForm));
}

// Raised when the schedule list is empty, with the error number and wording of a missing current
// record; it never returns.
[[noreturn]] void noCurrentRecord()
{
    throwError(ErrorNumber::NoCurrentRecord, QStringLiteral("Either BOF or EOF is True, or the current record has been deleted. "
                                                            "Requested operation requires a current record."));
}

// Width in twips including the frame, with kFrameWidth supplied for a window that has no
// decorations.
double outerWidthTwips(const QWidget* w)
{
    return Twips::outerWidth(w, kFrameWidth);
}

double outerHeightTwips(const QWidget* w)
{
    return Twips::outerHeight(w, kFrameHeight);
}

} // namespace

// Column 0 is the time label and columns 1 to 7 are Monday to Sunday, in the order of the day
// fields in kShownColumns and in the UPDATE of cmdSave_Click.
const QStringList ScheduleGridModel::kColumnKeys = {
    QStringLiteral("Time"),     QStringLiteral("Monday"), QStringLiteral("Tuesday"),  QStringLiteral("Wednesday"),
    QStringLiteral("Thursday"), QStringLiteral("Friday"), QStringLiteral("Saturday"), QStringLiteral("Sunday")};

ScheduleGridModel::ScheduleGridModel(QObject* parent)
    : QAbstractTableModel(parent)
{
}

int ScheduleGridModel::rowCount(const QModelIndex& parent) const
{
    // Only the top level has rows; a valid parent would mean a child, and this flat table has
    // none.
    return parent.isValid() ? 0 : kQuarterHours;
}

int ScheduleGridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(kColumnKeys.size());
}

QVariant ScheduleGridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    const int r = index.row(), c = index.column();
    // Column 0 answers only display and accessible text with its time label; day columns answer
    // check state from the tick store, and an accessible name such as "Tuesday 07:00".
    if (c == 0)
        return role == Qt::DisplayRole || role == Qt::AccessibleTextRole ? QVariant(m_labels[size_t(r)]) : QVariant();
    switch (role) {
    case Qt::CheckStateRole:
        return isTicked(r, c) ? Qt::Checked : Qt::Unchecked;
    case Qt::AccessibleTextRole:
        // A check cell has no text of its own: a screen reader says which quarter hour it is.
        return kColumnKeys[c] + QLatin1Char(' ') + m_labels[size_t(r)];
    default:
        return {};
    }
}

// Only day cells accept a change, and only of their check state; any value other than Qt::Checked
// unticks the cell.
bool ScheduleGridModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || index.column() == 0 || role != Qt::CheckStateRole)
        return false;
    setTicked(index.row(), index.column(), value.toInt() == Qt::Checked);
    return true;
}

Qt::ItemFlags ScheduleGridModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    if (index.column() == 0)
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // Day cells are user-checkable, so the view toggles them by click or key, and the change
    // arrives through setData.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable;
}

QVariant ScheduleGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Only the horizontal display text is overridden with the column key; the hidden vertical
    // header keeps the base class's text.
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < kColumnKeys.size())
        return kColumnKeys[section];
    return QAbstractTableModel::headerData(section, orientation, role);
}

// Case-insensitive, so "monday" finds column 1; returns -1 when no key matches.
int ScheduleGridModel::column(const QString& key) const
{
    for (int c = 0; c < kColumnKeys.size(); ++c)
        if (kColumnKeys[c].compare(key, Qt::CaseInsensitive) == 0)
            return c;
    return -1;
}

bool ScheduleGridModel::isTicked(int row, int column) const
{
    // Column 1, Monday, is held at index 0 of the tick store, so the time column has no ticks.
    return m_ticks.at(size_t(column - 1)).at(size_t(row));
}

void ScheduleGridModel::setTicked(int row, int column, bool ticked)
{
    bool& cell = m_ticks.at(size_t(column - 1)).at(size_t(row));
    // An unchanged cell emits nothing, so filling a day with what it already shows causes no
    // repaint.
    if (cell == ticked)
        return;
    cell = ticked;
    const QModelIndex at = index(row, column);
    emit dataChanged(at, at, {Qt::CheckStateRole});
}

// Labels are stored rather than computed, and Form_Load writes every row's label once.
void ScheduleGridModel::setTimeLabel(int row, const QString& label)
{
    m_labels.at(size_t(row)) = label;
    const QModelIndex at = index(row, 0);
    emit dataChanged(at, at, {Qt::DisplayRole});
}

void ScheduleGridModel::clearTicks()
{
    for (auto& day : m_ticks)
        day.fill(false);
    // One dataChanged covers every day cell instead of one signal per cell; the time column is
    // left out because its labels do not change.
    emit dataChanged(index(0, 1), index(kQuarterHours - 1, columnCount() - 1), {Qt::CheckStateRole});
}

frmSchedules::frmSchedules(SharedState& state, QWidget* parent)
    : QWidget(parent, Qt::Window),
      m_state(state)
{
    setObjectName(kForm);
    setWindowTitle(QStringLiteral("Schedules"));
    // The window is measured for an 8-point face, as the main window is: a larger one would not
    // fit the weekdays over their columns.
    QFont face = font();
    face.setPointSize(8);
    setFont(face);

    times = new ScheduleGridModel(this);
    gridTimes = named(new QTableView(this), "gridTimes");
    gridTimes->setModel(times);
    gridTimes->verticalHeader()->hide();
    gridTimes->setSelectionMode(QAbstractItemView::SingleSelection);
    gridTimes->setAccessibleName(QStringLiteral("Quarter hours of the week"));
    // The week fits the grid's width; a row is one line of text high.
    gridTimes->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    gridTimes->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    // Row height follows the 8-point font just set: its line height plus 6 pixels.
    gridTimes->verticalHeader()->setDefaultSectionSize(gridTimes->fontMetrics().height() + 6);
    cmbSchedules = named(new QComboBox(this), "cmbSchedules");
    cmbSchedules->setEditable(false);
    cmbSchedules->setAccessibleName(QStringLiteral("Schedule"));
    chkObserveHolidays = named(new QCheckBox(QStringLiteral("Observe &Holidays"), this), "chkObserveHolidays");
    cmdSave = named(new QPushButton(QStringLiteral("&Save"), this), "cmdSave");
    cmdExit = named(new QPushButton(QStringLiteral("E&xit"), this), "cmdExit");
    // Neither button becomes the default when it takes focus.
    for (QPushButton* b : {cmdSave, cmdExit})
        b->setAutoDefault(false);
    // Tab moves from the list to the holiday box, the grid, Save and then Exit.
    setTabOrder(cmbSchedules, chkObserveHolidays);
    setTabOrder(chkObserveHolidays, gridTimes);
    setTabOrder(gridTimes, cmdSave);
    setTabOrder(cmdSave, cmdExit);

    // Positions are in twips; the grid's height here is provisional, because Form_Resize sets it
    // from the window's height.
    Twips::place(gridTimes, 0, 0, 7425, 5000);
    Twips::place(cmbSchedules, 7530, 120, 1980, 315);
    Twips::place(chkObserveHolidays, 7530, 600, 1980, 255);
    // Client size for an outer 9720 by 7200 twips once the assumed frame is taken off; Form_Resize
    // then enforces the width.
    resize(Twips::toPixelsX(kWidth - kFrameWidth, this), Twips::toPixelsY(7200 - kFrameHeight, this));

    UserPrompts& prompts = state.prompts;
    connectGuarded(prompts, cmbSchedules, &QComboBox::currentIndexChanged, this, [this] { cmbSchedules_Click(); });
    connectGuarded(prompts, cmdSave, &QPushButton::clicked, this, [this] { cmdSave_Click(); });
    connectGuarded(prompts, cmdExit, &QPushButton::clicked, this, [this] { cmdExit_Click(); });
    // Loading comes before the first resize, and cmbSchedules_Click ignores the list's own index
    // changes during loading until m_loaded is set.
    Form_Load();
    Form_Resize();
}

frmSchedules::~frmSchedules() = default;

void frmSchedules::Form_Load()
{
    UserPrompts& prompts = m_state.prompts;
    const StepErrors errors = errorsIn("Form_Load");
    auto step = [&](auto&& body) { return runStep(prompts, errors, body); };

    // The names only: every schedule is read anew when it is shown, so the list never goes stale.
    QStringList names;
    step([&] {
        const QueryResult rows =
            runQuery(m_state.connections.open(m_state.ConnectionString)->db(), QStringLiteral("Select * from Schedule"));
        // The name column is found by its heading, because Select * fixes no column order.
        const int name = int(rows.columns.indexOf(QStringLiteral("DisplayName")));
        for (const auto& row : rows.rows)
            names << row.at(size_t(name)).toText();
    });
    step([&] {
        // Labels count up from 00:00 in 15-minute steps: row 1 is 00:15, row 4 is 01:00 and row 28
        // is 07:00.
        int hours = 0, minutes = 0;
        for (int r = 0; r < kQuarterHours; ++r) {
            times->setTimeLabel(r,
                                QStringLiteral("%1:%2").arg(hours, 2, 10, QLatin1Char('0')).arg(minutes, 2, 10, QLatin1Char('0')));
            minutes += 15;
            if (minutes == 60) {
                hours += 1;
                minutes = 0;
            }
        }
    });
    step([&] {
        cmbSchedules->clear();
        cmbSchedules->addItems(names);
        // An empty table leaves the list empty and raises the missing-record error instead of
        // loading a schedule.
        if (names.isEmpty())
            noCurrentRecord();
        cmbSchedules->setCurrentIndex(0);
    });
    // The first name is loaded here directly, because with m_loaded still false the index change
    // above loaded nothing.
    if (!names.isEmpty())
        step([&] { loadSchedule(names.first()); });
    else
        step([&] { noCurrentRecord(); });
    // From here on, picking another name in the list loads that schedule.
    m_loaded = true;
}

// Returns false with a message when no row has the name; only on success do m_shownName and
// m_shownRow describe what the grid shows.
bool frmSchedules::loadSchedule(const QString& name)
{
    const QueryResult rows = runQuery(m_state.connections.open(m_state.ConnectionString)->db(), kShownColumns, {name});
    if (rows.rows.empty()) {
        m_state.prompts.msgBox(kNotFound, Buttons::OKOnly);
        return false;
    }
    const std::vector<Variant>& row = rows.rows.front();
    // Nothing of the schedule shown before may stay behind to be saved into this one.
    m_shownName.clear();
    m_shownRow.clear();
    times->clearTicks();
    const Variant ignore = row.at(0);
    // Observe Holidays is ticked only for a numeric IgnoreHolidays of 0; a value of 1, a null or a
    // non-number leaves it clear.
    chkObserveHolidays->setChecked(!ignore.isNull() && ignore.isNumeric() && ignore.toInt32() == 0);
    // Row fields 1 to 7 are the days in the Select's order, so field d fills column d; a null day
    // is handed over as empty bytes.
    for (int d = 1; d <= 7; ++d) {
        const Variant stored = row.at(size_t(d));
        FillDayColumn(ScheduleGridModel::kColumnKeys[d], dayBitsFromStored(stored.isNull() ? QByteArray() : stored.toBytes()));
    }
    // Set last: if filling fails part way, both stay cleared, and Save refuses the half-shown
    // grid.
    m_shownName = name;
    m_shownRow = row;
    return true;
}

void frmSchedules::FillDayColumn(const QString& day, const QString& bits)
{
    // Character i ticks row i when it is '1' and unticks it otherwise; characters past the last
    // row are ignored, and rows past a short string keep their cleared state.
    const int c = times->column(day);
    for (int i = 0; i < bits.size() && i < kQuarterHours; ++i)
        times->setTicked(i, c, bits.at(i) == QLatin1Char('1'));
}

void frmSchedules::cmbSchedules_Click()
{
    // Skips the index changes that Form_Load causes while it fills the list.
    if (!m_loaded)
        return;
    runStep(m_state.prompts, errorsIn("cmbSchedules_Click"), [&] { loadSchedule(cmbSchedules->currentText()); });
}

void frmSchedules::cmdSave_Click()
{
    UserPrompts& prompts = m_state.prompts;
    const QString name = cmbSchedules->currentText();
    // A grid that does not hold the named schedule (its load failed) is never written into it.
    if (name.isEmpty() || name != m_shownName) {
        prompts.msgBox(kNotFound, Buttons::OKOnly);
        return;
    }
    std::vector<Variant> values;
    // Rebuilds each day as one '0' or '1' per row, the form FillDayColumn reads, and then converts
    // it to the stored bytes.
    for (int d = 1; d <= 7; ++d) {
        const int c = times->column(ScheduleGridModel::kColumnKeys[d]);
        QString bits;
        bits.reserve(kQuarterHours);
        for (int r = 0; r < kQuarterHours; ++r)
            bits += times->isTicked(r, c) ? QLatin1Char('1') : QLatin1Char('0');
        values.emplace_back(dayBytesFromBits(prompts, bits));
    }
    // Parameters ?1 to ?7 are the days, ?8 is the holiday box turned back into IgnoreHolidays
    // (ticked gives 0, clear gives 1), and ?9 is the name.
    values.emplace_back(chkObserveHolidays->isChecked() ? 0 : 1);
    values.emplace_back(name);

    bool found = false;
    bool changedMeanwhile = false;
    // The seven days and the holiday flag land together or not at all, and only over the
    // schedule as it was shown: another program's change since is not overwritten.
    const bool saved = runStep(prompts, errorsIn("cmdSave_Click"), [&] {
        auto connection = m_state.connections.open(m_state.ConnectionString);
        ScopedTransaction transaction(*connection);
        const QueryResult stored = runQuery(connection->db(), kShownColumns, {name});
        // Exactly one row is required: no row and several rows both give found false, so nothing
        // is written and nothing is committed.
        found = stored.rows.size() == 1;
        if (!found)
            return;
        // Every field read is compared with what loadSchedule recorded; any difference sets
        // changedMeanwhile and goes through rowCannotBeLocated.
        if (stored.rows.front() != m_shownRow) {
            changedMeanwhile = true;
            rowCannotBeLocated();
        }
        const int changed = connection->db().execute(QStringLiteral("UPDATE Schedule SET Monday = ?1, Tuesday = ?2, "
                                                                    "Wednesday = ?3, Thursday = ?4, Friday = ?5, Saturday = ?6, "
                                                                    "Sunday = ?7, IgnoreHolidays = ?8 WHERE DisplayName = ?9"),
                                                     values);
        // Told like a change made since the load: the grid then shows what is stored.
        changedMeanwhile = changed < 1;
        requireRowsChanged(changed);
        // Reached only when the update changed a row and nothing above stopped the step.
        transaction.commit();
    });
    if (changedMeanwhile) {
        // The grid shows the schedule as it now is; the ticks made here are gone.
        runStep(prompts, errorsIn("cmdSave_Click"), [&] { loadSchedule(name); });
        return;
    }
    if (!saved)
        return;
    // Reached when the step ran through but the name had no single row.
    if (!found) {
        prompts.msgBox(kNotFound, Buttons::OKOnly);
        return;
    }
    // What is shown is what the database now holds.
    runStep(prompts, errorsIn("cmdSave_Click"), [&] { loadSchedule(name); });
}

void frmSchedules::cmdExit_Click()
{
    close();
}

void frmSchedules::scrollToMorning()
{
    gridTimes->scrollTo(times->index(kMorningRow, 0), QAbstractItemView::PositionAtTop);
}

void frmSchedules::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Only a laid-out view can scroll; the load's scroll happens when the window first appears.
    if (m_morningPending) {
        // Cleared first, so a later show, after hiding or minimising, keeps the user's scroll
        // position.
        m_morningPending = false;
        guarded(m_state.prompts, [this] { scrollToMorning(); });
    }
}

void frmSchedules::Form_Resize()
{
    // resize() below raises resizeEvent, which calls back here; the flag stops that nested call
    // from running.
    if (m_resizing)
        return;
    m_resizing = true;
    // Clears the flag on every return path.
    const auto done = qScopeGuard([this] { m_resizing = false; });
    // With no screen the rectangle is empty and its height is 0.
    const QRect screen = this->screen() ? this->screen()->geometry() : QRect();
    // Set by the maximised branch: instead of filling the screen, the window takes the screen's
    // height less kBelowScreen at its fixed width, with its top on the screen's top.
    if (m_fullHeightPending) {
        m_fullHeightPending = false;
        const double target = Twips::fromPixelsY(screen.height(), this) - kBelowScreen;
        // Grows by the difference between the target and the current outer height, both in twips,
        // converted to pixels.
        resize(width(), height() + Twips::toPixelsY(target - outerHeightTwips(this), this));
        move(x(), screen.top());
    }
    // A minimised window keeps its controls where they were.
    if (isMinimized())
        return;
    if (isMaximized()) {
        m_fullHeightPending = true;
        // The window returns to normal state first, and the recursive call then finds the pending
        // flag; m_resizing is cleared by hand because the scope guard runs only on return.
        showNormal();
        m_resizing = false;
        Form_Resize();
        return;
    }
    const double outerWidth = outerWidthTwips(this);
    double outerHeight = outerHeightTwips(this);
    // The width is always pulled back to kWidth, whether that means shrinking or growing; the
    // height is only raised to kMinimumHeight, so an outer 3000 grows by 1000 twips.
    const int dw = Twips::toPixelsX(kWidth - outerWidth, this);
    const int dh = outerHeight < kMinimumHeight ? Twips::toPixelsY(kMinimumHeight - outerHeight, this) : 0;
    if (dw != 0 || dh != 0) {
        resize(width() + dw, height() + dh);
        // The requested height is taken as reached, so the controls are placed for it.
        outerHeight = std::max(outerHeight, kMinimumHeight);
    }
    const QRect g = gridTimes->geometry();
    // The grid keeps its position and width, and only its height follows the window.
    Twips::place(gridTimes, Twips::fromPixelsX(g.x(), this), Twips::fromPixelsY(g.y(), this), Twips::fromPixelsX(g.width(), this),
                 outerHeight - kGridMargin);
    // Save and Exit share a row anchored to the bottom edge.
    Twips::place(cmdSave, 7530, outerHeight - kButtonsMargin, 945, 375);
    Twips::place(cmdExit, 8565, outerHeight - kButtonsMargin, 945, 375);
}

void frmSchedules::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Every resize, whether by the user or by code, places the controls again.
    guarded(m_state.prompts, [this] { Form_Resize(); });
}

void frmSchedules::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // State changes run the layout as well, and this is where a maximise turns into a full-height
    // normal window.
    if (event->type() == QEvent::WindowStateChange)
        guarded(m_state.prompts, [this] { Form_Resize(); });
}
