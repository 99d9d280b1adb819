/*
 * Edits a handler's interview questions in a table. Each row holds a label, the question text, a
 * reply limit, a row id and a recording file name, and table row r is question r counted from 1.
 * The add, delete and move buttons and each finished cell edit change the table, then call save
 * with the questions as they were shown before the change. When the store writes nothing, the
 * table is read again from the database. A selection change sets which buttons apply and binds the
 * selected question's recording to the interviewer-questions sound control.
 */
#include "greetings/InterviewQuestionList.h"

#include "data/SharedState.h"
#include "db/RecordsetPosition.h"
#include "greetings/SoundBinding.h"
#include "pane/PaneOperations.h"
#include "runtime/ErrorHandling.h"
#include "runtime/SlotGuard.h"
#include "system/SharedFileSystem.h"
#include "widgets/PendingEvents.h"
#include "widgets/SonotropeCtrl.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QMetaObject>
#include <QScopedValueRollback>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <functional>
#include <utility>

namespace {

// These defaults fill a new row: the placeholder question text and a reply limit of 30.
const QString kNewQuestionText = QStringLiteral("Question Text");
const QString kNewAnswerLimit = QStringLiteral("30");

// The question's text is edited in a line held to what the administrator may type, the reply
// limit chosen from the list's fixed choices. A line left as it was opened is not written back:
// a stored text longer than the line takes stays whole.
class QuestionCellDelegate : public QStyledItemDelegate {
public:
    // Told of each finished edit with the way to apply it, so that the list is known as it was.
    using Committed = std::function<void(int row, int column, const std::function<void()>& apply)>;

    QuestionCellDelegate(Committed committed, QObject* parent)
        : QStyledItemDelegate(parent),
          m_committed(std::move(committed))
    {
    }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The reply-limit column is edited with a list of the fixed choices. Other columns use the
        // default editor, and a line editor is capped at MaxQuestionLength.
        if (index.column() == QuestionColumn::AnswerLimit) {
            auto* box = new QComboBox(parent);
            box->addItems(InterviewQuestionList::answerLimits());
            return box;
        }
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto* line = qobject_cast<QLineEdit*>(editor))
            line->setMaxLength(InterviewQuestionSave::MaxQuestionLength);
        return editor;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        if (auto* box = qobject_cast<QComboBox*>(editor)) {
            const int at = box->findText(index.data().toString());
            // A stored limit that is not among the choices opens on 30.
            box->setCurrentIndex(at >= 0 ? at : box->findText(kNewAnswerLimit));
            return;
        }
        QStyledItemDelegate::setEditorData(editor, index);
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        // The row is passed 1-based, and the change is wrapped in apply, so the receiver can take
        // a snapshot of the table before the model changes.
        m_committed(index.row() + 1, index.column(), [&] {
            if (auto* box = qobject_cast<QComboBox*>(editor))
                model->setData(index, box->currentText());
            else if (auto* line = qobject_cast<QLineEdit*>(editor); !line || line->isModified())
                QStyledItemDelegate::setModelData(editor, model, index);
        });
    }

private:
    Committed m_committed;
};

} // namespace

InterviewQuestionList::InterviewQuestionList(SharedState& state, PaneOperations& pane)
    : m_state(state),
      m_pane(pane),
      m_save(state)
{
}

const QStringList& InterviewQuestionList::answerLimits()
{
    // There are 21 choices: 2 to 5, then 10 to 90 in steps of 5.
    static const QStringList limits = QStringLiteral("2|3|4|5|10|15|20|25|30|35|40|45|50|55|60|65|70|75|80|85|90").split(u'|');
    return limits;
}

void InterviewQuestionList::connectInterviewerPage(const InterviewQuestionControls& controls)
{
    m_controls = controls;
    // The list tells of a selection once it has moved; a list emptied has none, and nothing is
    // bound for it.
    connectGuarded(m_state.prompts, controls.grid, &QTableWidget::currentCellChanged, this,
                   [this](int row, int column, int previousRow, int previousColumn) {
                       // When the list is emptied the current row is -1, and nothing is bound for
                       // it.
                       if (row < 0)
                           return;
                       bool cancel = false;
                       // Both rows become 1-based here, so a previous row of -1 arrives as 0.
                       gridInterviewQuestions_BeforeSelChange(previousRow + 1, previousColumn, row + 1, column, cancel);
                   });
    UserPrompts& prompts = m_state.prompts;
    controls.grid->setItemDelegate(new QuestionCellDelegate(
        [this, &prompts](int row, int column, const std::function<void()>& apply) {
            guarded(prompts, [&] {
                // The flag is set for the whole commit and is restored on the way out, even when
                // the commit throws. While it is set, save defers any reading again.
                const QScopedValueRollback<bool> committing(m_committingEdit, true);
                // The snapshot is taken before apply changes the cell, so AfterEdit compares
                // against the text as it was read.
                m_beforeEdit = InterviewQuestionSave::shown(*m_controls.grid);
                apply();
                gridInterviewQuestions_AfterEdit(row, column);
            });
        },
        controls.grid));
    controls.grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                                   | QAbstractItemView::AnyKeyPressed);
    connectGuarded(prompts, controls.add, &QAbstractButton::clicked, this, [this] { cmdInterviewQuestionsAdd_Click(); });
    connectGuarded(prompts, controls.remove, &QAbstractButton::clicked, this, [this] { cmdInterviewQuestionsDelete_Click(); });
    connectGuarded(prompts, controls.moveUp, &QAbstractButton::clicked, this, [this] { cmdInterviewQuestionsMoveUp_Click(); });
    connectGuarded(prompts, controls.moveDown, &QAbstractButton::clicked, this, [this] { cmdInterviewQuestionsMoveDown_Click(); });
}

void InterviewQuestionList::save(const ShownQuestions& before)
{
    const QString owner = m_controls.grid->property(QuestionListOwnerProperty).toString();
    // Nothing more is needed when the write stored something, or when the table has no owner.
    if (m_save.updateInterviewQuestions(owner, *m_controls.grid, before) || owner.isEmpty())
        return;
    // Nothing was stored: the list shows what the database holds, the change just made is gone.
    if (!m_committingEdit) {
        readAgain(owner);
        return;
    }
    // The editor that took the edit still belongs to its row: the list is read once it has closed,
    // unless another handler's list has been loaded meanwhile.
    QMetaObject::invokeMethod(
        this,
        [this, owner] {
            guarded(m_state.prompts, [&] {
                if (m_controls.grid->property(QuestionListOwnerProperty).toString() == owner)
                    readAgain(owner);
            });
        },
        Qt::QueuedConnection);
}

void InterviewQuestionList::readAgain(const QString& owner)
{
    // Any error from the requery is kept silent, and the reload happens only while the pane still
    // shows this owner, compared without case.
    runStepSilently([&] { m_state.cache.rsInterviewQuestion.requery(); });
    if (m_pane.ShownInterviewHandlerID().compare(owner, Qt::CaseInsensitive) == 0)
        m_pane.ReloadInterviewQuestions();
}

ShownQuestions InterviewQuestionList::shownNow() const
{
    return InterviewQuestionSave::shown(*m_controls.grid);
}

void InterviewQuestionList::selectQuestion(int row)
{
    // Selection is 1-based here, and it lands on the question-text column.
    m_controls.grid->setCurrentCell(row - 1, QuestionColumn::Question);
}

QString InterviewQuestionList::newQuestionFile(int row) const
{
    Recordset& ih = m_state.cache.rsInterviewHandler;
    const QString handlerId = m_controls.grid->property(QuestionListOwnerProperty).toString();
    QString alias;
    {
        const RecordsetPosition back(ih, QStringLiteral("InterviewHandlerObjectID"));
        ih.moveFirst();
        // With no matching handler, the alias stays empty and the name still builds.
        if (ih.find(QStringLiteral("InterviewHandlerObjectID"), handlerId))
            alias = ih.field(QStringLiteral("Alias")).textOrEmpty();
    }
    // The alias becomes part of a file name: it must not name a folder.
    alias.replace(u'\\', u'_').replace(u'/', u'_');

    // A name counts as taken when a row already uses it, compared without case, or when a file of
    // that name already exists in the stream-files folder.
    auto taken = [&](const QString& name) {
        for (int r = 0; r < m_controls.grid->rowCount(); ++r) {
            const QTableWidgetItem* cell = m_controls.grid->item(r, QuestionColumn::StreamPath);
            if (cell && cell->text().compare(name, Qt::CaseInsensitive) == 0)
                return true;
        }
        return m_state.fileSystem.FileExists(localPathFromStored(m_state.StreamFilesPath + name, QString()));
    };
    QString name;
    // It makes up to 1000 draws from 0 to 99999. For example, alias Sales, row 4 and draw 123 give
    // "iq_Sales_4_123.wav". If every draw is taken, the last name drawn is returned anyway.
    for (int attempt = 0; attempt < 1000; ++attempt) {
        const int draw = int(m_state.random.generateDouble() * 100000);
        name = QStringLiteral("iq_%1_%2_%3.wav").arg(alias).arg(row).arg(draw);
        if (!taken(name))
            break;
    }
    return name;
}

void InterviewQuestionList::cmdInterviewQuestionsAdd_Click()
{
    const InterviewQuestionControls& c = m_controls;
    c.remove->setEnabled(true);
    c.record->setEnabled(true);
    QTableWidget* grid = c.grid;
    const ShownQuestions before = shownNow();
    const int row = grid->rowCount();
    // The name is chosen before the row is inserted, numbered as the new question's 1-based
    // position.
    const QString file = newQuestionFile(row + 1);
    grid->insertRow(row);
    grid->setItem(row, QuestionColumn::Label, new QTableWidgetItem(QStringLiteral("New Question")));
    grid->setItem(row, QuestionColumn::Question, new QTableWidgetItem(kNewQuestionText));
    grid->setItem(row, QuestionColumn::AnswerLimit, new QTableWidgetItem(kNewAnswerLimit));
    grid->setItem(row, QuestionColumn::ObjectID, new QTableWidgetItem(QString()));
    grid->setItem(row, QuestionColumn::StreamPath, new QTableWidgetItem(file));
    selectQuestion(row + 1);
    save(before);
}

void InterviewQuestionList::cmdInterviewQuestionsDelete_Click()
{
    const InterviewQuestionControls& c = m_controls;
    // r is 1-based, so a list with no current row gives 0 and nothing is removed.
    const int r = c.grid->currentRow() + 1;
    if (r < 1)
        return;
    const ShownQuestions before = shownNow();
    c.grid->removeRow(r - 1);
    const int left = c.grid->rowCount();
    // An emptied list switches off every button that needs a question.
    if (left == 0) {
        for (QAbstractButton* b : {c.remove, c.moveDown, c.moveUp, c.record})
            b->setEnabled(false);
        return;
    }
    // With one question left, it cannot be moved or removed.
    if (left == 1)
        for (QAbstractButton* b : {c.moveDown, c.moveUp, c.remove})
            b->setEnabled(false);
    // The selection falls back one row, but stays on the first: deleting question 3 selects 2, and
    // deleting question 1 selects the new question 1.
    selectQuestion(r == 1 ? 1 : r - 1);
    save(before);
}

void InterviewQuestionList::moveSelected(int by)
{
    QTableWidget* grid = m_controls.grid;
    const int from = grid->currentRow();
    const int to = from + by;
    if (from < 0 || to < 0 || to >= grid->rowCount())
        return;
    const ShownQuestions before = shownNow();
    // Items are taken out and put back column by column, so the two rows swap their items, ids
    // included.
    for (int column = 0; column < grid->columnCount(); ++column) {
        QTableWidgetItem* moving = grid->takeItem(from, column);
        QTableWidgetItem* other = grid->takeItem(to, column);
        grid->setItem(to, column, moving);
        grid->setItem(from, column, other);
    }
    selectQuestion(to + 1);
    save(before);
}

void InterviewQuestionList::cmdInterviewQuestionsMoveUp_Click()
{
    moveSelected(-1);
}

void InterviewQuestionList::cmdInterviewQuestionsMoveDown_Click()
{
    moveSelected(1);
}

void InterviewQuestionList::gridInterviewQuestions_AfterEdit(int Row, int Col)
{
    // Without an editor that told of it, the list as it shows counts as what was read.
    const ShownQuestions before = m_beforeEdit ? *std::exchange(m_beforeEdit, std::nullopt) : shownNow();
    // A typed text is held to what may be typed; a stored text the edit left as it was is not cut.
    QTableWidgetItem* cell = m_controls.grid->item(Row - 1, QuestionColumn::Question);
    // A text counts as typed when the row is new since the snapshot or when its text differs from
    // it. Example: with 3 questions before, an edit on row 4 counts as typed.
    const bool typed =
        Col == QuestionColumn::Question && cell && (size_t(Row) > before.size() || before[size_t(Row - 1)].text != cell->text());
    if (typed && cell->text().size() > InterviewQuestionSave::MaxQuestionLength)
        cell->setText(cell->text().left(InterviewQuestionSave::MaxQuestionLength));
    save(before);
}

void InterviewQuestionList::gridInterviewQuestions_BeforeSelChange(int, int, int NewRowSel, int, bool&)
{
    const InterviewQuestionControls& c = m_controls;
    // With 3 questions, rows is 4: up is allowed for questions 2 and 3, down for questions 1 and
    // 2.
    const int rows = c.grid->rowCount() + 1; // with the header
    c.moveUp->setEnabled(NewRowSel > 1);
    c.moveDown->setEnabled(NewRowSel < rows - 1);

    SonotropeCtrl* control = m_pane.mediaControl(PaneOperations::MediaControl::InterviewerQuestions);
    if (!control)
        return;
    SoundBindingSteps step(*control, m_state.prompts, QStringLiteral("Error in griInterviewQuestions_BeforeSelChange:"));
    step([&] { control->StopSound(); });
    letPaintEventsRun();
    // rows below 2 means the list holds no question.
    if (rows < 2) {
        step([&] { control->setSoundFile(QString()); });
        control->setEnabled(false);
        c.record->setEnabled(false);
        return;
    }
    c.record->setEnabled(true);
    // A lone question cannot be removed.
    c.remove->setEnabled(rows > 2);

    step([&] {
        const QTableWidgetItem* cell = c.grid->item(NewRowSel - 1, QuestionColumn::StreamPath);
        const QString text = cell ? cell->text() : QString();
        // A question without a recording binds none, not the stream-files folder.
        const QString stored = text.contains(QLatin1String(":\\")) ? text : m_state.StreamFilesPath + text;
        control->setSoundFile(text.isEmpty() ? QString() : localPathFromStored(stored, QString()));
    });
    step([&] { control->setToolTip(control->SoundFile()); });
    // A list that was empty switched the control off; a question makes it usable again.
    control->setEnabled(true);
    step([&] { control->setControlActive(-1); });
    step([&] {
        letPaintEventsRun();
        control->LoadSound();
    });
}
