/*
 * Drives the transfer rule controls of the greeting pages and checks the ContactRule rows and
 * update log lines that each action leaves behind. Twin pairs the call handler page's per-rule tab
 * controls with the subscriber page's single controls, so most tests loop over both and branch
 * only where index is negative. A typical step shows a page, counts the log lines, types and
 * leaves a box or clicks an option, then compares stored() with a pipe-joined row, the new log
 * lines with saved(), and f.prompts with the expected messages. The recordsets in f.state->cache
 * are shared by the pages, which is why several tests move them or requery them between steps.
 */
#include "fakes/ScriptedDialogs.h"
#include "greetings/GreetingPageFixture.h"

#include <QMenu>
#include <QPushButton>
#include <QTabWidget>

namespace {

// A past expiry: a rule whose TimeExpires holds it reads as off, and switching a rule off writes
// it.
const QString kPast = "1993-01-02 00:00:00";
// Reported when the shown rule's row has been deleted and the recordsets requeried; it follows the
// name of the failing control.
const QString kNoRecord = "Either BOF or EOF is True, or the current record has been deleted. "
                          "Requested operation requires a current record.";
// Reported when a save finds the row differs from what was last read; each Twin's saveError is put
// in front of it.
const QString kRowChanged = "Row cannot be located for updating. Some values may have been changed since it was last read.";

// The call handler page's rule and the subscriber page's rule, for what the twins share.
struct Twin {
    // Only labels the twin in SCOPED_TRACE output.
    const char* what;
    const char* owner; // the handler whose rule the page shows
    // Passed with owner to show() to open the right page.
    qint16 nodeType;
    // The Alias of the ContactRule row that the page's controls edit.
    const char* rule;
    int index; // -1: the page's single controls
    // Base names of controls; on the call handler page name(t, control) adds "_" and the index, on
    // the subscriber page they are used as they stand.
    const char* attempt;
    const char* greeting;
    const char* type;
    const char* rings;
    const char* string;
    // The exact prompts for a refused rings value and a refused string, and the prefix of a failed
    // save; the two pages word them differently.
    QString ringsRefused;
    QString stringRefused;
    QString saveError;
};

class TransferRuleTest : public ::testing::Test, public GreetingPageFixture {
protected:
    // f.dialogs must point at the member before start(), so that whatever a test scripts on
    // dialogs later is what the fixture uses.
    void SetUp() override
    {
        f.dialogs = &dialogs;
        start();
    }

    // The rule as stored: Action, TransferType, TransferRings, Extension, TimeExpires.
    QString stored(const QString& handler, const QString& rule) const
    {
        // Reading all five columns as one string lets one EXPECT_EQ check the whole rule, e.g.
        // "1|1|4|2001|<null>" for ringing, Supervised, four rings, extension 2001, no expiry.
        QStringList values;
        for (const char* column : {"Action", "TransferType", "TransferRings", "Extension", "TimeExpires"}) {
            const Variant value = ruleColumn(handler, rule, column);
            // Null is kept apart from an empty text, so an Extension written as '' shows as an
            // empty field rather than <null>.
            values << (value.isNull() ? "<null>" : value.textOrEmpty());
        }
        return values.join('|');
    }
    // The five lines of one save.
    QStringList saved(const QString& handler, const QString& rule, const QString& expires, const QString& action,
                      const QString& type, const QString& rings, const QString& extension) const
    {
        // The columns follow the order in which a save logs them, TimeExpires first; values are
        // given as the log prints them, e.g. " 4" with a leading space and "(NULL)".
        QStringList lines;
        const QString columns[] = {"TimeExpires", "Action", "TransferType", "TransferRings", "Extension"};
        const QString values[] = {expires, action, type, rings, extension};
        for (int i = 0; i < 5; ++i)
            lines << logLine("ContactRule", rule, handler, columns[i], values[i]);
        return lines;
    }
    // The transfer page of the shown handler, with the tab of a rule in front, the window active.
    void showRuleTab(int rule)
    {
        // tabHandlerInfo's index 1 is the transfer page.
        activate();
        control<QTabWidget>("tabHandlerInfo")->setCurrentIndex(1);
        // Maps a rule index to its tab: rule 0 sits on tab 1, rule 1 on tab 2, rule 2 on tab 0.
        const int tabOfRule[] = {1, 2, 0};
        control<QTabWidget>("tabHandlerTransferInfo")->setCurrentIndex(tabOfRule[rule]);
    }
    // E.g. name("txtHandlerTransferString", 0) gives "txtHandlerTransferString_0".
    QString name(const char* control, int rule) const { return QString("%1_%2").arg(control).arg(rule); }
    QLineEdit* box(const char* control, int rule) const { return this->control<QLineEdit>(name(control, rule)); }
    // A control that validates nothing.
    QWidget* elsewhere(int rule) const { return control(name("cmbHandlerTransferType", rule)); }

    // With index -1 the control name is used bare; otherwise the rule index is appended as in
    // name(control, rule).
    QString name(const Twin& t, const char* control) const { return t.index < 0 ? QString(control) : name(control, t.index); }
    QLineEdit* box(const Twin& t, const char* control) const { return this->control<QLineEdit>(name(t, control)); }
    // The type list takes the focus, so leaving a box there fires the box's validation.
    QWidget* elsewhere(const Twin& t) const { return control(name(t, t.type)); }
    // The page of the twin's owner with its rule in front, the window active.
    void showTwin(const Twin& t)
    {
        // Showing the owner reloads the page from the table, so a test calls it again after
        // setRule to make the controls show the new row.
        show(t.owner, t.nodeType);
        if (t.index >= 0) {
            showRuleTab(t.index);
            return;
        }
        // The subscriber page has no rule tabs; its transfer settings are on tab 1 of
        // tabSubscriberDetails.
        activate();
        control<QTabWidget>("tabSubscriberDetails")->setCurrentIndex(1);
    }
    // The lines of one save: the subscriber page has no enabled box and leaves TimeExpires alone.
    QStringList saved(const Twin& t, const QString& expires, const QString& action, const QString& type, const QString& rings,
                      const QString& extension) const
    {
        // mid(1) drops the TimeExpires line, so a subscriber save is four lines and a handler save
        // five.
        QStringList lines = saved(t.owner, t.rule, expires, action, type, rings, extension);
        return t.index < 0 ? lines.mid(1) : lines;
    }

    // Holds the script for modal dialogs, such as whileShown, and records the name of each dialog
    // shown.
    ScriptedDialogs dialogs;
};

// The call handler page's Standard rule, rule 0, on its own tab.
const Twin kHandler = {"call handler",
                       "operatorch",
                       3,
                       "Standard",
                       0,
                       "optHandlerTransferAttemptRingPhone",
                       "optHandlerTransferSendToGreeting",
                       "cmbHandlerTransferType",
                       "txtHandlerTransferRingstoWait",
                       "txtHandlerTransferString",
                       "Rings to wait must be a number between 1 and 10",
                       "The transfer string must contain only 0-9, '*', ',' or '#' characters",
                       "Error in SaveAllHandlerContactRuleSettings:"};
// The subscriber page's Alternate rule, with index -1 selecting its single controls.
const Twin kSubscriber = {"subscriber",
                          "amoreno_ch",
                          1,
                          "Alternate",
                          -1,
                          "optSubscriberTransferAttemptToRingPhone",
                          "optSubscriberTransferSendToGreeting",
                          "cmbSubscriberTransferType",
                          "txtSubscriberTransferRingsToWait",
                          "txtSubscriberTransferString",
                          "The rings to wait must be a number between 1 and 10",
                          "The transfer string can contain 0-9, '*', ',' and '#' characters only",
                          "Error in SaveAllSubscriberContactRuleSettings:"};
const Twin kTwins[] = {kHandler, kSubscriber};

TEST_F(TransferRuleTest, AnAcceptedRingsValueIsSavedWithEveryColumnOfTheRule)
{
    for (const Twin& t : kTwins) {
        SCOPED_TRACE(t.what);
        showTwin(t);
        // Counting before the action lets mid(lines) pick out only the lines this action logged.
        const int lines = updateLines().size();
        box(t, t.rings)->setText("7");
        leave(box(t, t.rings), elsewhere(t));
        EXPECT_EQ(stored(t.owner, t.rule), "1|1|7|2001|<null>");
        // A changed rings value rewrites every column of the rule, each with its stored value, not
        // just TransferRings.
        EXPECT_EQ(updateLines().mid(lines), saved(t, "(NULL)", " 1", " 1", " 7", "2001"));
    }
    // Neither twin's save may prompt.
    EXPECT_TRUE(f.prompts.messages.isEmpty()) << f.prompts.messages.join('|').toStdString();
}

TEST_F(TransferRuleTest, RingsAreANumberFrom1To10AndCountOnlyForASupervisedRuleThatRings)
{
    for (const Twin& t : kTwins) {
        SCOPED_TRACE(t.what);
        showTwin(t);
        QLineEdit* rings = box(t, t.rings);
        const int lines = updateLines().size();
        // Above the range, below it, not a number and negative: each draws the message, puts the
        // default 4 back and keeps the focus.
        for (const char* refused : {"11", "0", "x", "-1"}) {
            SCOPED_TRACE(refused);
            f.prompts.messages.clear();
            rings->setText(refused);
            leave(rings, elsewhere(t));
            EXPECT_EQ(f.prompts.messages, QStringList{t.ringsRefused});
            EXPECT_EQ(rings->text(), "4");
            EXPECT_TRUE(rings->hasFocus()) << "the focus stays in the box";
        }
        // The refusals never reached the table, and it still holds the 4 it was loaded with.
        EXPECT_EQ(stored(t.owner, t.rule), "1|1|4|2001|<null>");
        leave(rings, elsewhere(t)); // "4", as stored
        // Leaving with the value already stored logs nothing.
        EXPECT_EQ(updateLines().mid(lines), QStringList());

        // Emptied: the default is written.
        setRule(t.owner, t.rule, "TransferRings = 6");
        showTwin(t);
        rings->setText("");
        leave(rings, elsewhere(t));
        // An emptied box is not refused: 4 is put in it and written over the stored 6.
        EXPECT_EQ(rings->text(), "4");
        EXPECT_EQ(stored(t.owner, t.rule), "1|1|4|2001|<null>");

        // A release rule keeps its rings until saved.
        setRule(t.owner, t.rule, "TransferType = 0");
        showTwin(t);
        const QString before = stored(t.owner, t.rule);
        rings->setText("7");
        leave(rings, elsewhere(t));
        // The whole row, read before the edit, is unchanged.
        EXPECT_EQ(stored(t.owner, t.rule), before);
    }
}

TEST_F(TransferRuleTest, ATransferStringIsDialableAndARefusedOneBecomesTheHandlersExtension)
{
    for (const Twin& t : kTwins) {
        SCOPED_TRACE(t.what);
        showTwin(t);
        QLineEdit* string = box(t, t.string);
        string->setText("12*,#");
        leave(string, elsewhere(t));
        // A string of digits, '*', ',' and '#' is written to Extension as typed.
        EXPECT_EQ(ruleColumn(t.owner, t.rule, "Extension"), Variant("12*,#"));
        // Refused: the owner's extension in the box. The call handler page writes it at once,
        // the subscriber page leaves the stored string as it was.
        setRule(t.owner, t.rule, "Extension = '300'");
        showTwin(t);
        // The box is reset to the owner's extension: the subscriber's is 2001 and the call
        // handler's 110.
        const QString extension = t.index < 0 ? "2001" : "110";
        // The subscriber page keeps the stored 300; the call handler page writes the extension it
        // put in the box.
        const QString kept = t.index < 0 ? "300" : extension;
        const int lines = updateLines().size();
        // Each of these draws the refusal prompt, whether for its characters or otherwise.
        for (const char* refused : {"*#,", "12a", "1.5"}) {
            SCOPED_TRACE(refused);
            f.prompts.messages.clear();
            string->setText(refused);
            leave(string, elsewhere(t));
            EXPECT_EQ(f.prompts.messages, QStringList{t.stringRefused});
            EXPECT_EQ(string->text(), extension);
            EXPECT_TRUE(string->hasFocus());
            EXPECT_EQ(ruleColumn(t.owner, t.rule, "Extension"), Variant(kept));
        }
        // The first refusal writes 110 over 300 in five lines; the later ones put back a value
        // already stored and log nothing.
        EXPECT_EQ(updateLines().mid(lines).size(), t.index < 0 ? 0 : 5) << "written once, where it differed";

        // Empty is accepted and written as an empty text.
        string->setText("");
        leave(string, elsewhere(t));
        // An empty box is stored as an empty text, though the log line prints it as (NULL).
        EXPECT_EQ(ruleColumn(t.owner, t.rule, "Extension"), Variant(""));
        EXPECT_EQ(updateLines().last(), logLine("ContactRule", t.rule, t.owner, "Extension", "(NULL)"));
    }

    // A handler without an extension falls back on the operator.
    setRule(DemoSite::OpeningGreeting, "Standard", "Action = 1, Extension = '5'");
    show(DemoSite::OpeningGreeting);
    QLineEdit* string = box("txtHandlerTransferString", 0);
    string->setText("abc");
    leave(string, elsewhere(0));
    EXPECT_EQ(string->text(), "0");
    EXPECT_EQ(ruleColumn(DemoSite::OpeningGreeting, "Standard", "Extension"), Variant("0"));
}

TEST_F(TransferRuleTest, TheEnabledBoxSwitchesTheRuleAndFillsInWhatARuleThatIsOnNeeds)
{
    // Index 2 is the Alternate rule.
    auto* alternate = control<QCheckBox>("chkHandlerTransferEnabled_2");
    // On, without a transfer string: callers go to the greeting.
    show("operatorch");
    int lines = updateLines().size();
    // Switching on a rule with no transfer string makes it send callers to the greeting: Action 0,
    // four rings, empty Extension.
    alternate->click();
    EXPECT_EQ(stored("operatorch", "Alternate"), "0|1|4||<null>");
    EXPECT_EQ(shown("optHandlerTransferSendToGreeting_2"), "(o)");
    // With the greeting chosen, the type, rings and string are disabled while the option to ring
    // stays available.
    for (const char* c : {"cmbHandlerTransferType_2", "txtHandlerTransferRingstoWait_2", "txtHandlerTransferString_2"})
        EXPECT_FALSE(enabled(c)) << c;
    EXPECT_TRUE(enabled("optHandlerTransferAttemptRingPhone_2"));
    EXPECT_EQ(updateLines().mid(lines), saved("operatorch", "Alternate", "(NULL)", " 0", " 1", " 4", "(NULL)"));

    // On, with a string but no rings: a release transfer.
    setRule("operatorch", "Alternate", "TimeExpires = ?, Action = 1, Extension = '300', TransferRings = NULL", {kPast});
    show("operatorch");
    // Switched on, a rule that has a string but no rings becomes a Release transfer with 0 rings.
    alternate->click();
    EXPECT_EQ(shown("cmbHandlerTransferType_2"), "Release");
    EXPECT_EQ(stored("operatorch", "Alternate"), "1|0|0|300|<null>");

    // Off.
    auto* offHours = control<QCheckBox>("chkHandlerTransferEnabled_1");
    lines = updateLines().size();
    // Switching off writes kPast into TimeExpires and disables the rule's options and type list.
    offHours->click();
    EXPECT_EQ(ruleColumn("operatorch", "Off Hours", "TimeExpires"), Variant(kPast));
    for (const char* c : {"optHandlerTransferAttemptRingPhone_1", "optHandlerTransferSendToGreeting_1", "cmbHandlerTransferType_1"})
        EXPECT_FALSE(enabled(c)) << c;
    // The log prints the expiry in its own format.
    EXPECT_EQ(updateLines().mid(lines), saved("operatorch", "Off Hours", "1/2/1993", " 0", " 1", " 4", "(NULL)"));

    // A box that agrees with the row as stored writes nothing.
    show("operatorch");
    setRule("operatorch", "Alternate", "TimeExpires = ?", {kPast});
    f.state->cache.RequeryAllRecordsets();
    lines = updateLines().size();
    // The click turns the box off, which matches the stored row, so no save is made.
    alternate->click();
    EXPECT_FALSE(alternate->isChecked());
    EXPECT_EQ(updateLines().mid(lines), QStringList());
    EXPECT_TRUE(f.prompts.messages.isEmpty()) << f.prompts.messages.join('|').toStdString();
}

TEST_F(TransferRuleTest, TheActionOptionsAndTheTypeListSaveOnlyAChange)
{
    // Ringing the phone fills in four rings and the handler's extension, or the operator.
    for (const char* handler : {"operatorch", DemoSite::OpeningGreeting}) {
        SCOPED_TRACE(handler);
        setRule(handler, "Off Hours", "TransferRings = NULL, Extension = NULL");
        show(handler);
        // A NULL TransferRings shows as an empty box.
        EXPECT_EQ(shown("txtHandlerTransferRingstoWait_1"), "");
        control<QRadioButton>("optHandlerTransferAttemptRingPhone_1")->click();
        const QString extension = QString(handler) == "operatorch" ? "110" : "0";
        EXPECT_EQ(shown("txtHandlerTransferRingstoWait_1"), "4");
        EXPECT_EQ(shown("txtHandlerTransferString_1"), extension);
        EXPECT_EQ(stored(handler, "Off Hours"), "1|1|4|" + extension + "|<null>");
        EXPECT_TRUE(enabled("txtHandlerTransferString_1"));
    }

    for (const Twin& t : kTwins) {
        SCOPED_TRACE(t.what);
        showTwin(t);
        int lines = updateLines().size();
        // Choosing the greeting writes Action 0 and disables the type, rings and string.
        control<QRadioButton>(name(t, t.greeting))->click();
        EXPECT_EQ(stored(t.owner, t.rule), "0|1|4|2001|<null>");
        EXPECT_EQ(updateLines().mid(lines), saved(t, "(NULL)", " 0", " 1", " 4", "2001"));
        expectEnabled({name(t, t.type), name(t, t.rings), name(t, t.string)}, false);

        // A type chosen for a rule that sends callers to the greeting waits for a save.
        lines = updateLines().size();
        auto* type = control<QComboBox>(name(t, t.type));
        // While callers go to the greeting, a new type is not written.
        type->setCurrentIndex(type->findText("Release"));
        EXPECT_EQ(updateLines().mid(lines), QStringList());

        // Ringing again, with rings and string emptied meanwhile: four rings and the extension.
        setRule(t.owner, t.rule, "TransferType = 1, TransferRings = NULL, Extension = NULL");
        showTwin(t);
        const QString extension = t.index < 0 ? "2001" : "110";
        // Ringing fills the emptied rings with 4 and the string with the owner's extension, writes
        // them, and enables the three controls.
        control<QRadioButton>(name(t, t.attempt))->click();
        expectShown({{name(t, t.rings), "4"}, {name(t, t.string), extension}});
        EXPECT_EQ(stored(t.owner, t.rule), "1|1|4|" + extension + "|<null>");
        expectEnabled({name(t, t.type), name(t, t.rings), name(t, t.string)}, true);

        // A rule that rings: Release is saved; Supervised again fills the emptied rings with 4.
        type->setCurrentIndex(type->findText("Release"));
        EXPECT_EQ(stored(t.owner, t.rule), "1|0|4|" + extension + "|<null>");
        box(t, t.rings)->setText("");
        // Switching back to Supervised with an empty rings box fills in 4 and writes it.
        type->setCurrentIndex(type->findText("Supervised"));
        EXPECT_EQ(shown(name(t, t.rings)), "4");
        EXPECT_EQ(stored(t.owner, t.rule), "1|1|4|" + extension + "|<null>");
    }
    EXPECT_TRUE(f.prompts.messages.isEmpty()) << f.prompts.messages.join('|').toStdString();
}

TEST_F(TransferRuleTest, TheSubscribersRuleIsNeverSwitchedAndItsListWaitsWhileTheRuleIsOff)
{
    // The rule is stored off; the subscriber page has no enabled box, yet its options stay
    // enabled.
    setRule("amoreno_ch", "Alternate", "TimeExpires = ?", {kPast});
    showTwin(kSubscriber);
    expectEnabled({"optSubscriberTransferAttemptToRingPhone", "optSubscriberTransferSendToGreeting"}, true);
    auto* type = control<QComboBox>("cmbSubscriberTransferType");
    const int lines = updateLines().size();
    // With the rule off, a new type waits for a save and logs nothing.
    type->setCurrentIndex(type->findText("Release"));
    EXPECT_EQ(updateLines().mid(lines), QStringList());
    // The options act on the rule all the same, and its switch stays as stored.
    control<QRadioButton>("optSubscriberTransferSendToGreeting")->click();
    EXPECT_EQ(stored("amoreno_ch", "Alternate"), "0|0|4|2001|" + kPast);
    // lines was counted before the type change, so this shows that the type change alone logged
    // nothing.
    EXPECT_EQ(updateLines().mid(lines), saved(kSubscriber, "", " 0", " 0", " 4", "2001"));
}

TEST_F(TransferRuleTest, ASubscriberWithoutAnExtensionRingsNothing)
{
    setRule("amoreno_ch", "Alternate", "Action = 0, Extension = NULL");
    // Deleting the DTMFAccessID rows of the subscriber's recipient leaves the subscriber without
    // an extension.
    exec("DELETE FROM DTMFAccessID WHERE ParentObjectID = (SELECT RecipientObjectID FROM CallHandler "
         "WHERE CallHandlerObjectID = $H)",
         "amoreno_ch");
    showTwin(kSubscriber);
    control<QRadioButton>("optSubscriberTransferAttemptToRingPhone")->click();
    // Ringing then reports Invalid use of Null, yet still writes Action 1 and four rings with an
    // empty Extension.
    EXPECT_EQ(f.prompts.messages, QStringList{"Error in optSubscriberTransferAttemptToRingPhone_Click:Invalid use of Null"});
    EXPECT_EQ(shown("txtSubscriberTransferString"), "");
    EXPECT_EQ(stored("amoreno_ch", "Alternate"), "1|1|4||<null>");

    // A refused string cannot become the missing extension: the box keeps it, nothing is written.
    f.prompts.messages.clear();
    QLineEdit* string = box(kSubscriber, kSubscriber.string);
    string->setText("12a");
    leave(string, elsewhere(kSubscriber));
    // The refusal prompt comes first, then the Null error from trying to put the missing extension
    // in the box.
    EXPECT_EQ(f.prompts.messages,
              QStringList({kSubscriber.stringRefused, "Error in txtSubscriberTransferString_Validate:Invalid use of Null"}));
    EXPECT_EQ(string->text(), "12a");
    EXPECT_TRUE(string->hasFocus());
    EXPECT_EQ(stored("amoreno_ch", "Alternate"), "1|1|4||<null>");
}

TEST_F(TransferRuleTest, ARefusedSaveIsOneMessageNoLogLineAndTheControlsShowWhatIsStored)
{
    for (const Twin& t : kTwins) {
        SCOPED_TRACE(t.what);
        showTwin(t);
        // An update that fails makes every save of this loop fail; the trigger is dropped at the
        // end of each twin.
        f.site.exec("CREATE TRIGGER refuse BEFORE UPDATE ON ContactRule BEGIN SELECT RAISE(ABORT, 'refused'); END");
        const QString before = f.site.tableText("ContactRule");
        const int lines = updateLines().size();
        f.prompts.messages.clear();
        box(t, t.rings)->setText("7");
        leave(box(t, t.rings), elsewhere(t));
        control<QRadioButton>(name(t, t.greeting))->click();
        // Two actions, two failed saves: one prompt each.
        ASSERT_EQ(f.prompts.messages.size(), 2) << f.prompts.messages.join('|').toStdString();
        for (const QString& message : f.prompts.messages)
            EXPECT_TRUE(message.startsWith(t.saveError) && message.contains("refused")) << message.toStdString();
        EXPECT_EQ(f.site.tableText("ContactRule"), before);
        EXPECT_EQ(updateLines().mid(lines), QStringList());
        // After each failure the controls are reset from the row, so the rings show 4 and ringing
        // is still chosen.
        expectShown({{name(t, t.rings), "4"}, {name(t, t.attempt), "(o)"}, {name(t, t.greeting), "( )"}});
        expectEnabled({name(t, t.type), name(t, t.rings), name(t, t.string)}, true);
        f.site.exec("DROP TRIGGER refuse");
    }
}

TEST_F(TransferRuleTest, ARuleGoneSinceTheLoadIsReportedOnceAndNothingIsWritten)
{
    show("operatorch");
    // The Off Hours row is removed behind the shown page; the requery removes it from the shared
    // recordsets as well.
    exec("DELETE FROM ContactRule WHERE ParentObjectID = $H AND Alias = 'Off Hours'", "operatorch");
    f.state->cache.RequeryAllRecordsets();
    const QString before = f.site.tableText("ContactRule");
    const int lines = updateLines().size();
    control<QCheckBox>("chkHandlerTransferEnabled_1")->click();
    // One prompt, naming the enabled box, and no partial write.
    EXPECT_EQ(f.prompts.messages, QStringList{"Error in chkHandlerTransferEnabled:" + kNoRecord});
    EXPECT_EQ(f.site.tableText("ContactRule"), before);
    EXPECT_EQ(updateLines().mid(lines), QStringList());
}

TEST_F(TransferRuleTest, AfterTheSharedRowsMovedToAnotherHandlerTheShownOneIsWritten)
{
    show("goodbyech");
    RecordsetCache& cache = f.state->cache;
    const QString sales = handlerId("salesch");
    // Moves the shared call handler recordset and the filtered rule recordset onto another
    // handler's rows while this handler's page is shown.
    cache.rsCallHandler.moveFirst();
    ASSERT_TRUE(cache.rsCallHandler.find("CallHandlerObjectID", sales));
    cache.rsContactRule.setFilter("ParentObjectID", sales);
    cache.rsContactRule.moveFirst();
    const QString salesBefore = stored("salesch", "Off Hours");

    const int lines = updateLines().size();
    control<QCheckBox>("chkHandlerTransferEnabled_1")->click();
    // The click still writes the shown handler's Off Hours rule and leaves the other handler's row
    // alone.
    EXPECT_EQ(ruleColumn("goodbyech", "Off Hours", "TimeExpires"), Variant(kPast));
    EXPECT_EQ(stored("salesch", "Off Hours"), salesBefore);
    EXPECT_EQ(updateLines().mid(lines), saved("goodbyech", "Off Hours", "1/2/1993", " 0", " 1", " 4", "(NULL)"));
}

TEST_F(TransferRuleTest, TheSubscriberPagesRuleIsItsOwnHandlersWhereverTheRowsStand)
{
    showTwin(kSubscriber);
    // The shared rows stand on another handler's rules, as a redraw or a search can leave them.
    RecordsetCache& cache = f.state->cache;
    // The shared recordsets are moved to another handler, leaving the subscriber page's rule out
    // of them.
    cache.rsCallHandler.moveToKey("CallHandlerObjectID", handlerId("salesch"));
    cache.rsContactRule.setFilter("ParentObjectID", handlerId("salesch"));
    cache.rsContactRule.moveFirst();
    const QString salesBefore = stored("salesch", "Alternate");
    const int lines = updateLines().size();
    control<QRadioButton>("optSubscriberTransferSendToGreeting")->click();
    EXPECT_EQ(stored("amoreno_ch", "Alternate"), "0|1|4|2001|<null>");
    EXPECT_EQ(stored("salesch", "Alternate"), salesBefore);
    // The subscriber's own handler gets the four lines; the other handler's Alternate row is
    // unchanged.
    EXPECT_EQ(updateLines().mid(lines), saved(kSubscriber, "", " 0", " 1", " 4", "2001"));
}

TEST_F(TransferRuleTest, ARuleChangedElsewhereIsRefusedThoughASearchInTheRecipientsSetCommandReadItSince)
{
    // Sets a known rule so that the page loads four rings and extension 2100.
    setRule("salesch", "Standard", "Action = 1, TransferType = 1, TransferRings = 4, Extension = '2100', TimeExpires = NULL");
    show("salesch");
    showRuleTab(0);
    EXPECT_EQ(shown("txtHandlerTransferRingstoWait_0"), "4");
    // Changed behind the page; the controls still show 2100.
    setRule("salesch", "Standard", "Extension = '9999'");
    // Messages tab, Set beside the recipient, Subscriber: Search, then Cancel.
    control<QTabWidget>("tabHandlerInfo")->setCurrentIndex(3);
    // The search dialog is modal, so searching and cancelling has to run while it is shown.
    dialogs.whileShown = [&] { f.searchSubscribersAndCancel(); };
    control<QPushButton>("cmdHandlerMessagesChangeRecipient")->click();
    // Closes the popup before its Subscriber action is triggered.
    f.window->findChild<QMenu*>("TabsSetRecipientHandlerPopUpMenu")->hide();
    f.window->findChild<QAction*>("TabsSetHandlerRecipientSubscriber")->trigger();
    ASSERT_EQ(dialogs.shown, QStringList{"frmSubscriberSearch"});

    showRuleTab(0);
    // The search read the rules again, yet the rule tab still shows the row as first loaded.
    expectShown({{"txtHandlerTransferRingstoWait_0", "4"}, {"txtHandlerTransferString_0", "2100"}});
    const int lines = updateLines().size();
    box("txtHandlerTransferRingstoWait", 0)->setText("7");
    leave(box("txtHandlerTransferRingstoWait", 0), elsewhere(0));
    // The save is judged against the row as loaded, not as the search read it, so it is refused.
    EXPECT_EQ(f.prompts.messages, QStringList{"Error in SaveAllHandlerContactRuleSettings:" + kRowChanged});
    EXPECT_EQ(stored("salesch", "Standard"), "1|1|4|9999|<null>");
    EXPECT_EQ(updateLines().mid(lines), QStringList());
    // After the refusal the controls show the stored row, string 9999 included.
    expectShown({{"txtHandlerTransferRingstoWait_0", "4"}, {"txtHandlerTransferString_0", "9999"}});
}

TEST_F(TransferRuleTest, ARuleChangedElsewhereIsRefusedThoughASearchReadItAndTheNextSaveBuildsOnWhatIsStored)
{
    for (const Twin& t : kTwins) {
        SCOPED_TRACE(t.what);
        showTwin(t);
        // Changed behind the page, then read by a search, as in the test above.
        setRule(t.owner, t.rule, "Extension = '9999'");
        f.searchSubscribersAndCancel();
        const QString before = f.site.tableText("ContactRule");
        const int lines = updateLines().size();
        f.prompts.messages.clear();
        box(t, t.rings)->setText("7");
        leave(box(t, t.rings), elsewhere(t));
        // Refused as a changed row, even though the search read the new value.
        EXPECT_EQ(f.prompts.messages, QStringList{t.saveError + kRowChanged});
        EXPECT_EQ(f.site.tableText("ContactRule"), before);
        EXPECT_EQ(updateLines().mid(lines), QStringList());
        // The controls now show the stored row: the default 4 rings, the new 9999 and ringing
        // chosen.
        expectShown({{name(t, t.rings), "4"}, {name(t, t.string), "9999"}, {name(t, t.attempt), "(o)"}});

        // What is shown now is what the next save is judged by.
        f.prompts.messages.clear();
        // The same entry, made again, is saved on top of the 9999 now shown.
        box(t, t.rings)->setText("7");
        leave(box(t, t.rings), elsewhere(t));
        EXPECT_EQ(f.prompts.messages, QStringList());
        EXPECT_EQ(stored(t.owner, t.rule), "1|1|7|9999|<null>");
    }
}

// A box that came to show what another program stored, typed into agreement or put back by the
// program after a bad entry, shows what is stored: the next save, which writes that column again,
// is no conflict, also when it is the same box's next entry.
TEST_F(TransferRuleTest, ABoxShownInAgreementWithAChangeMadeElsewhereIsNoConflictForTheNextSave)
{
    const struct {
        const char* what;
        const char* before;
        const char* elsewhere;
        // agreed and next are member pointers to the Twin's control names, so one case runs on
        // both pages.
        const char* Twin::*agreed;
        const char* agreedValue;
        QString Twin::*refused; // the message of a bad entry, which the program puts back
        const char* Twin::*next;
        const char* nextValue;
        const char* stored;
        // The call handler page writes the extension it puts back after a refused string, so only
        // the subscriber page shows it unwritten.
        bool subscriberOnly; // the call handler page saves what it puts back
    } cases[] = {
        {"rings", "TransferRings = 4, Extension = '2100'", "TransferRings = 8", &Twin::rings, "8", nullptr, &Twin::string, "2200",
         "1|1|8|2200|<null>", false},
        {"transfer string", "TransferRings = 4, Extension = '2100'", "Extension = '2300'", &Twin::string, "2300", nullptr,
         &Twin::rings, "6", "1|1|6|2300|<null>", false},
        {"rings put back to the default", "TransferRings = 5, Extension = '2100'", "TransferRings = 4", &Twin::rings, "11",
         &Twin::ringsRefused, &Twin::rings, "7", "1|1|7|2100|<null>", false},
        {"transfer string put back to the extension", "TransferRings = 4, Extension = '2100'", "Extension = '2001'", &Twin::string,
         "12-34", &Twin::stringRefused, &Twin::string, "2200", "1|1|4|2200|<null>", true},
    };
    for (const Twin& t : kTwins) {
        for (const auto& c : cases) {
            // The call handler twin has index 0, so this skips subscriber-only cases for it.
            if (c.subscriberOnly && t.index >= 0)
                continue;
            SCOPED_TRACE(std::string(t.what) + ", " + c.what);
            setRule(t.owner, t.rule, c.before);
            showTwin(t);
            // The change made elsewhere lands after the page has loaded; the search then reads it.
            setRule(t.owner, t.rule, c.elsewhere);
            f.searchSubscribersAndCancel();
            const int lines = updateLines().size();
            f.prompts.messages.clear();
            // The value typed agrees with the change, or is a bad entry that the program replaces
            // with the value now stored.
            box(t, t.*c.agreed)->setText(c.agreedValue);
            leave(box(t, t.*c.agreed), elsewhere(t));
            EXPECT_EQ(updateLines().size(), lines) << "nothing to write";
            // refused is null except for the cases with a bad entry, which expect that twin's own
            // prompt.
            EXPECT_EQ(f.prompts.messages, c.refused ? QStringList{t.*c.refused} : QStringList());

            f.prompts.messages.clear();
            box(t, t.*c.next)->setText(c.nextValue);
            leave(box(t, t.*c.next), elsewhere(t));
            EXPECT_EQ(f.prompts.messages, QStringList());
            EXPECT_EQ(stored(t.owner, t.rule), c.stored);
            // One save of four or five lines, and none from the agreeing entry.
            EXPECT_EQ(updateLines().size(), lines + (t.index < 0 ? 4 : 5));
        }
    }
}

// A click refused because another program changed the rule, or because its trigger ignored the
// save, leaves the controls showing what is stored; each next click is then saved as the first
// one would have been.
TEST_F(TransferRuleTest, AfterARefusedClickEachNextClickIsSaved)
{
    // A copy of kHandler pointed at the Off Hours rule, index 1, so chkHandlerTransferEnabled_1
    // applies.
    Twin offHours = kHandler;
    offHours.rule = "Off Hours";
    offHours.index = 1;
    // Each case completes TimeExpires, with kPast for the enabled box cases and NULL for the
    // option cases.
    const QString rule = "Action = 1, TransferType = 1, TransferRings = 4, Extension = '2100', TimeExpires = ";
    const struct {
        const char* what;
        const Twin* twin;
        QString before;
        const char* elsewhere; // else a trigger ignores the save
        const char* Twin::*clicked;
        const char* Twin::*clickedLast; // the third click; else the enabled box
        QString refused, second, third; // the rule as stored after each click
    } cases[] = {
        {"enabled box, changed elsewhere", &offHours, rule + "'1993-01-02 00:00:00'", "TimeExpires = '1994-03-04 00:00:00'",
         nullptr, nullptr, "1|1|4|2100|1994-03-04 00:00:00", "1|1|4|2100|<null>", "1|1|4|2100|1993-01-02 00:00:00"},
        {"enabled box, ignored by a trigger", &offHours, rule + "'1993-01-02 00:00:00'", nullptr, nullptr, nullptr,
         "1|1|4|2100|1993-01-02 00:00:00", "1|1|4|2100|<null>", "1|1|4|2100|1993-01-02 00:00:00"},
        {"options, changed elsewhere", &kHandler, rule + "NULL", "Extension = '2200'", &Twin::greeting, &Twin::attempt,
         "1|1|4|2200|<null>", "0|1|4|2200|<null>", "1|1|4|2200|<null>"},
        {"options, changed elsewhere", &kSubscriber, rule + "NULL", "Extension = '2200'", &Twin::greeting, &Twin::attempt,
         "1|1|4|2200|<null>", "0|1|4|2200|<null>", "1|1|4|2200|<null>"},
        {"options, ignored by a trigger", &kSubscriber, rule + "NULL", nullptr, &Twin::greeting, &Twin::attempt,
         "1|1|4|2100|<null>", "0|1|4|2100|<null>", "1|1|4|2100|<null>"},
    };
    for (const auto& c : cases) {
        const Twin& t = *c.twin;
        SCOPED_TRACE(std::string(t.what) + ", " + c.what);
        // A null option picks the enabled box of the rule's index; otherwise the twin's control
        // named by that member.
        auto clicked = [&](const char* Twin::*option) {
            return option ? name(t, t.*option) : name("chkHandlerTransferEnabled", t.index);
        };
        setRule(t.owner, t.rule, c.before);
        showTwin(t);
        if (c.elsewhere)
            setRule(t.owner, t.rule, c.elsewhere);
        else
            f.site.exec("CREATE TRIGGER Swallow BEFORE UPDATE ON ContactRule BEGIN SELECT RAISE(IGNORE); END");
        const int lines = updateLines().size();
        // The subscriber page does not log TimeExpires.
        const int linesOfASave = t.index < 0 ? 4 : 5;
        f.prompts.messages.clear();

        clickWithMouse(clicked(c.clicked));
        // The first click is refused as a changed row and logs nothing.
        EXPECT_EQ(f.prompts.messages, QStringList{t.saveError + kRowChanged});
        EXPECT_EQ(stored(t.owner, t.rule), c.refused);
        EXPECT_EQ(updateLines().mid(lines), QStringList());
        // The enabled box is reset to the stored row, which is off.
        if (!c.clicked)
            EXPECT_EQ(shown(clicked(nullptr)), "[ ]");
        else
            expectShown({{name(t, t.attempt), "(o)"}, {name(t, t.greeting), "( )"}});
        if (!c.elsewhere)
            f.site.exec("DROP TRIGGER Swallow");
        f.prompts.messages.clear();

        // The same click again now succeeds: the box turns the rule on, or the option chooses the
        // greeting.
        clickWithMouse(clicked(c.clicked));
        EXPECT_EQ(stored(t.owner, t.rule), c.second);
        EXPECT_EQ(updateLines().size(), lines + linesOfASave);
        // The third click reverses the second and is saved too, giving two full saves in the log.
        clickWithMouse(clicked(c.clickedLast));
        EXPECT_EQ(stored(t.owner, t.rule), c.third);
        EXPECT_EQ(updateLines().size(), lines + 2 * linesOfASave);
        EXPECT_EQ(f.prompts.messages, QStringList());
    }
}

} // namespace
