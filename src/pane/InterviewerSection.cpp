/*
 * Shows one interview handler on the interviewer page. load finds the handler's row in
 * rsInterviewHandler by its id, fills the owner, recipient, names, extension, language and
 * after-message link, and then lists the handler's questions from rsInterviewQuestion in the
 * page's grid. The id of the handler shown is kept in m_shown: reloadQuestions uses it to find the
 * row again and refill only the grid, and clear empties it. m_attachment ties this section to the
 * pane's interviewer tab for as long as the object lives.
 */
#include "pane/InterviewerSection.h"

#include "data/LinkDisplay.h"
#include "data/SharedState.h"
#include "db/RecordsetPosition.h"
#include "pane/InterviewerPage.h"
#include "pane/LoadSteps.h"
#include "pane/PropertyPane.h"
#include "widgets/SonotropeCtrl.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

namespace {

// One column name serves both to find the handler's row and to read its id back.
const QString kInterviewHandlerObjectID = QStringLiteral("InterviewHandlerObjectID");

} // namespace

// m_attachment registers this object as the section of the pane's interviewer tab, and unregisters
// it on destruction, so the pane's loads and clears reach it only while it exists.
InterviewerSection::InterviewerSection(SharedState& state, PropertyPane& pane, const EnvironmentOperations& environment)
    : m_state(state),
      m_pane(pane),
      m_page(pane.interviewerPage()),
      m_environment(environment),
      m_attachment(pane, PropertyPane::InterviewerTab, *this)
{
}

// Emptying m_shown makes a later reloadQuestions do nothing until a load has found a handler
// again.
void InterviewerSection::clear()
{
    m_shown.clear();
    m_pane.setCurrentObjectName(QString());
    m_page.clear();
}

// An id with no row is reported and the page keeps what it holds. m_shown then stays as the clear
// before the load left it, so reloadQuestions ignores the page.
void InterviewerSection::load(const QString& strObjectID)
{
    Recordset& ih = m_state.cache.rsInterviewHandler;
    if (!findFromFirst(ih, kInterviewHandlerObjectID, strObjectID)) {
        m_state.prompts.msgBox(QStringLiteral("Error in LoadTabInfo. could not find interviewer object id:") + strObjectID);
        return;
    }
    // Records the handler's row, so it can be returned to once every field is in.
    RecordsetPosition handler(ih, kInterviewHandlerObjectID);
    step([&] { m_shown = ih.field(kInterviewHandlerObjectID).toText(); });

    showParty(QStringLiteral("AdministratorObjectID"), m_page.txtInterviewerOwner,
              QStringLiteral("Error in LoadTabInfo.  Invalid owner type for Interviewer.  OwnerID:"));
    showParty(QStringLiteral("RecipientObjectID"), m_page.txtInterviewerRecipient,
              QStringLiteral("Error in LoadTabInfo.  Invalid recipient type for Interviewer.  RecipientID:"));
    step([&] { m_pane.setCurrentObjectName(ih.field(QStringLiteral("TextName")).toText()); });
    step([&] { m_page.txtInterviewerAlias->setText(ih.field(QStringLiteral("Alias")).toText()); });
    step([&] { m_page.txtInterviewerDisplayName->setText(ih.field(QStringLiteral("TextName")).toText()); });
    step([&] { m_page.txtInterviewerExtension->setText(ih.field(QStringLiteral("DTMFAccessID")).toText()); });
    // A Null language is no default language here: it shows the name of the empty code.
    step([&] {
        m_page.txtInterviewerLanguage->setText(languageName(ih.field(QStringLiteral("Language")), QString(), m_environment));
    });
    step([&] { m_page.txtInterviewerAfterMessageAction->setText(linkText(m_state, ih, QStringLiteral("AfterMessage"))); });
    // Runs while rsInterviewHandler still stands on the handler, whose id becomes the question
    // filter.
    showQuestions();
    step([&] { handler.restore(); });
    step([&] { m_page.tabInterviewerInfo_Click(0); });
}

// Does nothing when no handler is shown or its row can no longer be found; the grid then keeps its
// old list.
void InterviewerSection::reloadQuestions()
{
    Recordset& ih = m_state.cache.rsInterviewHandler;
    const RecordsetPosition back(ih, kInterviewHandlerObjectID);
    if (!m_shown.isEmpty() && findFromFirst(ih, kInterviewHandlerObjectID, m_shown))
        showQuestions();
}

// The owner or the recipient, each classified by its own id. An id that names neither a
// subscriber nor a public list is reported; a Null id leaves the box empty without a word.
void InterviewerSection::showParty(const QString& column, QLineEdit* box, const QString& message)
{
    RecordsetCache& cache = m_state.cache;
    Variant id;
    step([&] { id = cache.rsInterviewHandler.field(column); });
    // A Null id leaves kind unread, so nothing is reported for it.
    if (id.isNull())
        return;
    // Starts as Neither, so a classification step that fails also ends in the report below.
    qint16 kind = OwnerObjectType::Neither;
    step([&] { kind = GetOwnerObjectType(cache, id.toText()); });
    if (kind == OwnerObjectType::Neither) {
        m_state.prompts.msgBox(message + id.textOrEmpty());
        return;
    }
    step([&] { box->setText(ownerName(cache, kind)); });
}

void InterviewerSection::showQuestions()
{
    Recordset& ih = m_state.cache.rsInterviewHandler;
    Recordset& questions = m_state.cache.rsInterviewQuestion;
    QTableWidget* grid = m_page.gridInterviewQuestions;

    // Painted once, when the last question is in.
    grid->setUpdatesEnabled(false);
    // Drops every row first: the grid never mixes two handlers' questions.
    grid->setRowCount(0);
    // Tags the grid with the handler whose questions it lists, empty when none is shown.
    grid->setProperty(QuestionListOwnerProperty, m_shown);
    step([&] { questions.clearFilter(); });
    step([&] { questions.setFilter(QStringLiteral("ParentObjectID"), ih.field(kInterviewHandlerObjectID)); });
    int added = 0;
    step([&] {
        if (questions.recordCount() < 1)
            return;
        // The alias is the question's place, a number: question 10 follows question 9.
        questions.setSort(QStringLiteral("Alias"));
        questions.moveFirst();
        const int count = questions.recordCount();
        // Labels count from 1 in sorted order, so three questions show " 1", " 2" and " 3",
        // whatever their aliases are.
        for (int i = 1; i <= count; ++i) {
            const int row = grid->rowCount();
            grid->insertRow(row);
            // The row is counted as soon as it exists, even if the steps filling its cells fail.
            ++added;
            auto cell = [&](int column, const QString& text) { grid->setItem(row, column, new QTableWidgetItem(text)); };
            cell(QuestionColumn::Label, QStringLiteral(" %1").arg(i));
            step([&] { cell(QuestionColumn::Question, questions.field(QStringLiteral("StreamText")).toText()); });
            step([&] { cell(QuestionColumn::ObjectID, questions.field(QStringLiteral("InterviewQuestionObjectID")).toText()); });
            QString limit;
            step([&] { limit = questions.field(QStringLiteral("MaxMsgLength")).toText(); });
            // An empty MaxMsgLength shows the default limit instead of a blank cell.
            cell(QuestionColumn::AnswerLimit, limit.isEmpty() ? QString::fromLatin1(QuestionDefaultAnswerLimit) : limit);
            step([&] { cell(QuestionColumn::StreamPath, questions.field(QStringLiteral("StreamPath")).toText()); });
            questions.moveNext();
        }
    });
    grid->setUpdatesEnabled(true);

    InterviewQuestionControls list = m_page.questionControls();
    if (added > 0) {
        // Selecting the first question binds its recording and sets the list's buttons.
        step([&] { grid->setCurrentCell(-1, -1); });
        step([&] { grid->setCurrentCell(0, QuestionColumn::Question); });
    } else {
        step([&] {
            if (SonotropeCtrl* control = m_pane.mediaControl(PaneOperations::MediaControl::InterviewerQuestions))
                control->setControlActive(0);
        });
        list.record->setEnabled(false);
    }
    // Removal needs at least two questions, so the last one can never be removed from the list.
    list.remove->setEnabled(grid->rowCount() >= 2);
}
