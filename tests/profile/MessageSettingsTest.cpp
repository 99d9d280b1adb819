/*
 * Drives the message settings (maximum message length, edit permission, urgency and schedule) on
 * both the call handler page and the subscriber page, and checks what reaches the CallHandler row
 * and the update log. Each test shows a page, acts on a control, leaves it for another control,
 * and then compares the stored column, the shown text, the prompts and the log lines added since a
 * count taken just before. Conflicts are staged by writing the row directly through f.site between
 * showing the page and leaving a control. showThenChangeElsewhere packages this, optionally
 * followed by a cancelled subscriber search. Most tests loop over kPages so that each check runs
 * once per page.
 */
#include "profile/ProfileFixture.h"

namespace {

// Tests put this text after "Error in <control>_Validate: " when a write finds the row changed
// since the page read it.
const QString kRowChanged = "Row cannot be located for updating. Some values may have been changed since it was last read.";

// The call handler page and the subscriber page, which writes the subscriber's own handler.
struct Page {
    // Both pages write a CallHandler row, so every check reads the CallHandler table for either
    // page.
    const char* handlerAlias;
    const char* prefix; // "Handler" or "Subscriber"
    // Passed to showTab to switch this page between its Messages and Profile tabs.
    const char* tabs;
    // The exact prompt this page shows when it refuses a maximum length; the two pages word it
    // differently.
    const char* maxLengthMessage;
};
// Handler page first and subscriber page second; the schedule test indexes kPages[0] and kPages[1]
// directly and relies on this order.
const Page kPages[] = {
    {"salesch", "Handler", "tabHandlerInfo", "The maximum message length must be a number between 0 and 3600 seconds"},
    {"bcarter_ch", "Subscriber", "tabSubscriberDetails", "The Max message length must be a number between 0 and 3600."},
};

class MessageSettingsTest : public ::testing::Test, public ProfileFixture {
protected:
    void SetUp() override { startProfile(); }

    void showMessages(const Page& p)
    {
        // The subscriber page is opened by the subscriber alias "bcarter", not by handlerAlias,
        // which names that subscriber's handler row.
        if (QString(p.prefix) == "Handler")
            showHandler(p.handlerAlias);
        else
            showSubscriber("bcarter");
        showTab(p.tabs, "Messages");
    }

    // The page shows one set of settings; another program then stores others, and a search reads
    // them unless told otherwise.
    void showThenChangeElsewhere(const Page& p, bool searched = true)
    {
        // First values, the ones the page will load and show: 30, unchecked, urgency code 2 and
        // Weekdays.
        f.site.execute("UPDATE CallHandler SET MaxMsgLen = 30, EditMsg = 0, SendUrgentMsg = 2, ScheduleObjectName = 'Weekdays' "
                       "WHERE Alias = ?",
                       {p.handlerAlias});
        // Shown between the two writes, so the controls hold the first values while the row holds
        // the second.
        showMessages(p);
        // Second values, stored behind the page's back: 77, checked, code 1 (Always) and All
        // Hours. The refusal tests expect the controls to end up showing exactly these.
        f.site.execute("UPDATE CallHandler SET MaxMsgLen = 77, EditMsg = 1, SendUrgentMsg = 1, ScheduleObjectName = 'All Hours' "
                       "WHERE Alias = ?",
                       {p.handlerAlias});
        // With searched false, the page is left with only what showMessages loaded.
        if (searched)
            f.searchSubscribersAndCancel();
    }
};

// Each input is typed into the box before the focus moves on. A refused case must show the page's
// message, restore the box to the stored text, keep the focus in the box, and neither write nor
// log anything.
TEST_F(MessageSettingsTest, TheMaximumLengthIsAWholeNumberFrom0To3600AndARefusalKeepsTheFocus)
{
    struct Case {
        QString typed;
        int stored; // -1: refused
        // The log shows the stored number with a leading space, not the typed text: "0030" logs as
        // " 30".
        QString logged;
    };
    // Accepted: plain digits from 0 to 3600, leading zeros allowed. Refused: above 3600, a sign,
    // empty, a decimal, an exponent or letters.
    const QList<Case> cases = {
        {"0", 0, " 0"}, {"3600", 3600, " 3600"}, {"0030", 30, " 30"}, {"45", 45, " 45"}, {"3601", -1, ""}, {"-1", -1, ""},
        {"", -1, ""},   {"1.0", -1, ""},         {"abc", -1, ""},     {"1e3", -1, ""},   {"+5", -1, ""},   {"9999", -1, ""},
    };
    for (const Page& p : kPages) {
        SCOPED_TRACE(p.prefix);
        const QString prefix = p.prefix;
        showMessages(p);
        const QString box = "txt" + prefix + "MessagesMaxMessageLength";
        const QString next = "txt" + prefix + "MessagesAfterMessageAction";
        // The box takes at most four characters, so "9999" fits and must be refused by its range,
        // not by its length.
        EXPECT_EQ(control<QLineEdit>(box)->maxLength(), 4);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.typed.toStdString());
            // Read afresh for each case, because an accepted case changes the column the later
            // cases start from.
            const Variant before = aliasColumn("CallHandler", p.handlerAlias, "MaxMsgLen");
            f.prompts.messages.clear();
            // linesSince returns only the log lines added after this count.
            const int lines = updateLines().size();
            edit(box, c.typed, next);
            if (c.stored < 0) {
                EXPECT_EQ(f.prompts.messages, QStringList{p.maxLengthMessage});
                EXPECT_EQ(shown(box), before.textOrEmpty());
                // After a refusal the user stays in the box to correct the entry.
                EXPECT_TRUE(control(box)->hasFocus()) << "the focus stays in the box";
                EXPECT_EQ(aliasColumn("CallHandler", p.handlerAlias, "MaxMsgLen"), before);
                EXPECT_EQ(linesSince(lines), QStringList());
            } else {
                EXPECT_EQ(f.prompts.messages, QStringList());
                EXPECT_TRUE(control(next)->hasFocus());
                // The column holds the parsed number, e.g. 30 for "0030".
                EXPECT_EQ(aliasColumn("CallHandler", p.handlerAlias, "MaxMsgLen").toInt32(), c.stored);
                EXPECT_EQ(linesSince(lines), QStringList{line("CallHandler", p.handlerAlias, "MaxMsgLen", c.logged)});
            }
        }
    }
}

TEST_F(MessageSettingsTest, EditUrgencyAndScheduleAreWrittenAndLoggedEachTimeTheirControlIsLeft)
{
    for (const Page& p : kPages) {
        SCOPED_TRACE(p.prefix);
        const QString prefix = p.prefix;
        showMessages(p);
        // Leaving a control for this box is what triggers the control's write.
        const QString elsewhere = "txt" + prefix + "MessagesAfterMessageAction"; // validates nothing
        auto* edit = control<QCheckBox>("chk" + prefix + "MessagesCanEditMessages");
        auto* urgent = control<QComboBox>("cmb" + prefix + "MessagesCanMarkUrgent");
        // The urgency list cannot be typed into, so only its own entries can be chosen.
        EXPECT_FALSE(urgent->isEditable());

        int lines = updateLines().size();
        edit->setChecked(true);
        leaveField(edit->objectName(), elsewhere);
        edit->setChecked(false);
        leaveField(edit->objectName(), elsewhere);
        leaveField(edit->objectName(), elsewhere); // unchanged: written again
        EXPECT_EQ(aliasColumn("CallHandler", p.handlerAlias, "EditMsg").toInt32(), 0);
        // Three leaves give three lines, 1, 0 and 0 again, even though the last leave changed
        // nothing.
        EXPECT_EQ(linesSince(lines), (QStringList{line("CallHandler", p.handlerAlias, "EditMsg", " 1"),
                                                  line("CallHandler", p.handlerAlias, "EditMsg", " 0"),
                                                  line("CallHandler", p.handlerAlias, "EditMsg", " 0")}));

        // Display text mapped to stored code: Always is 1, Never is 0, Ask Caller is 2.
        for (const auto& [text, code] : QList<std::pair<QString, int>>{{"Always", 1}, {"Never", 0}, {"Ask Caller", 2}}) {
            lines = updateLines().size();
            urgent->setCurrentIndex(urgent->findText(text));
            leaveField(urgent->objectName(), elsewhere);
            EXPECT_EQ(aliasColumn("CallHandler", p.handlerAlias, "SendUrgentMsg").toInt32(), code) << text.toStdString();
            EXPECT_EQ(linesSince(lines),
                      QStringList{line("CallHandler", p.handlerAlias, "SendUrgentMsg", " " + QString::number(code))});
        }

        // The schedule list is on the Profile tab, so its write is triggered by leaving it for the
        // alias box.
        showTab(p.tabs, "Profile");
        auto* schedule = control<QComboBox>("cmb" + prefix + "ProfileSchedule");
        EXPECT_FALSE(schedule->isEditable());
        const QString alias = "txt" + prefix + "ProfileAlias";
        lines = updateLines().size();
        schedule->setCurrentIndex(schedule->findText("All Hours"));
        leaveField(schedule->objectName(), alias);
        leaveField(schedule->objectName(), alias);
        EXPECT_EQ(aliasColumn("CallHandler", p.handlerAlias, "ScheduleObjectName").toText(), "All Hours");
        // Two leaves with the same choice give two identical log lines.
        EXPECT_EQ(linesSince(lines), QStringList(2, line("CallHandler", p.handlerAlias, "ScheduleObjectName", "All Hours")));
    }
    // No write on either page may raise a prompt.
    EXPECT_TRUE(f.prompts.messages.isEmpty()) << f.prompts.messages.join('|').toStdString();
}

// A stored schedule that is missing from the list is shown as "(none)". Leaving the list must not
// store "(none)" over it, and must log nothing.
TEST_F(MessageSettingsTest, AScheduleTheListDoesNotHoldIsKeptWhenTheEmptyListIsLeft)
{
    // The list does not hold 'Night Shift', as the "(none)" check below confirms.
    f.site.exec("UPDATE CallHandler SET ScheduleObjectName = 'Night Shift' WHERE Alias = 'salesch'");
    showHandler("salesch");
    // Prompts are cleared after the page is shown, so only the leave is judged.
    f.prompts.messages.clear();
    EXPECT_EQ(shown("cmbHandlerProfileSchedule"), "(none)");
    const int lines = updateLines().size();
    leaveField("cmbHandlerProfileSchedule", "txtHandlerProfileAlias");
    EXPECT_EQ(aliasColumn("CallHandler", "salesch", "ScheduleObjectName").toText(), "Night Shift");
    EXPECT_EQ(linesSince(lines), QStringList());
}

// A schedule is named by its display name: once another program deleted the one chosen, the name is
// neither stored nor logged, one message says so, and the list shows the schedule stored.
TEST_F(MessageSettingsTest, AScheduleChosenAndDeletedElsewhereIsNeitherStoredNorLogged)
{
    const struct {
        const Page& page;
        const char* chosen; // none: the list left on the stored schedule, which is written back as it is
    } cases[] = {{kPages[0], "Weekdays"}, {kPages[1], "Extended Hours"}, {kPages[0], nullptr}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.page.prefix) + (c.chosen ? ", another chosen" : ", the stored one"));
        const QString prefix = c.page.prefix;
        showMessages(c.page);
        showTab(c.page.tabs, "Profile");
        const QString list = "cmb" + prefix + "ProfileSchedule";
        // The name stored before the choice; the page must show it, and it must stay stored, in
        // every case.
        const QString before = aliasColumn("CallHandler", c.page.handlerAlias, "ScheduleObjectName").toText();
        ASSERT_EQ(shown(list), before);
        auto* schedule = control<QComboBox>(list);
        // With no chosen name, the stored schedule is reselected and then deleted, so the list
        // itself never changes.
        const QString chosen = c.chosen ? c.chosen : before;
        schedule->setCurrentIndex(schedule->findText(chosen));
        // The deletion comes after the choice and before the leave, so the write finds the chosen
        // schedule gone.
        f.site.execute("DELETE FROM Schedule WHERE DisplayName = ?", {chosen});
        f.prompts.messages.clear();
        const int lines = updateLines().size();
        leaveField(list, "txt" + prefix + "ProfileAlias");
        EXPECT_EQ(aliasColumn("CallHandler", c.page.handlerAlias, "ScheduleObjectName").toText(), before);
        EXPECT_EQ(shown(list), before);
        // A deleted schedule that was already stored is written back with no prompt and logged
        // once; only a change to a deleted schedule is refused.
        if (!c.chosen) {
            EXPECT_TRUE(f.prompts.messages.isEmpty()) << f.prompts.messages.join('|').toStdString();
            EXPECT_EQ(linesSince(lines).size(), 1);
            continue;
        }
        // The prompt names the list's own _Validate handler.
        EXPECT_EQ(f.prompts.messages, QStringList{"Error in " + list
                                                  + "_Validate: The object chosen for this change has been "
                                                    "deleted by another program. Nothing was written."});
        EXPECT_EQ(linesSince(lines), QStringList());
    }
}

// Handler page only, with no search: a direct write after the page is shown makes each later write
// fail, and the control is refreshed from the row.
TEST_F(MessageSettingsTest, AFailedUpdateIsReportedOnceRestoresTheControlAndLogsNothing)
{
    showHandler("salesch");
    showTab("tabHandlerInfo", "Messages");
    // This direct write comes after the page was shown, so what the page shows is stale.
    f.site.exec("UPDATE CallHandler SET MaxMsgLen = 77, EditMsg = 1, SendUrgentMsg = 0 WHERE Alias = 'salesch'");
    const int lines = updateLines().size();

    edit("txtHandlerMessagesMaxMessageLength", "60", "txtHandlerMessagesAfterMessageAction");
    EXPECT_EQ(f.prompts.messages, QStringList{"Error in txtHandlerMessagesMaxMessageLength_Validate: " + kRowChanged});
    // The box shows 77, the value stored elsewhere, and neither the 60 typed nor the 30 loaded.
    EXPECT_EQ(shown("txtHandlerMessagesMaxMessageLength"), "77");
    EXPECT_EQ(aliasColumn("CallHandler", "salesch", "MaxMsgLen").toInt32(), 77);

    // The list shows the urgency stored elsewhere again.
    f.prompts.messages.clear();
    // A second direct write, so after its refusal the list must show this newer code 1 as Always.
    f.site.exec("UPDATE CallHandler SET SendUrgentMsg = 1 WHERE Alias = 'salesch'");
    leaveField("cmbHandlerMessagesCanMarkUrgent", "txtHandlerMessagesAfterMessageAction");
    EXPECT_EQ(f.prompts.messages, QStringList{"Error in cmbHandlerMessagesCanMarkUrgent_Validate: " + kRowChanged});
    EXPECT_EQ(shown("cmbHandlerMessagesCanMarkUrgent"), "Always");
    EXPECT_EQ(aliasColumn("CallHandler", "salesch", "SendUrgentMsg").toInt32(), 1);
    EXPECT_EQ(linesSince(lines), QStringList());
}

TEST_F(MessageSettingsTest, SettingsChangedElsewhereThatASearchReadAreRefusedAndShownAsStored)
{
    for (const Page& p : kPages) {
        SCOPED_TRACE(p.prefix);
        const QString prefix = p.prefix;
        showThenChangeElsewhere(p);
        // A text dump of the whole table, proving that no column of any row changed.
        const QString before = f.site.tableText("CallHandler");
        const int lines = updateLines().size();
        f.prompts.messages.clear();

        // Every control writes when it is left: changed or not, none may overwrite what it did not show.
        const QString elsewhere = "txt" + prefix + "MessagesAfterMessageAction";
        edit("txt" + prefix + "MessagesMaxMessageLength", "60", elsewhere);
        leaveField("chk" + prefix + "MessagesCanEditMessages", elsewhere);
        leaveField("cmb" + prefix + "MessagesCanMarkUrgent", elsewhere);
        showTab(p.tabs, "Profile");
        leaveField("cmb" + prefix + "ProfileSchedule", "txt" + prefix + "ProfileAlias");

        QStringList expected;
        // The prompts come in the order the controls were left: length, edit, urgency, schedule.
        for (const char* control : {"txt%1MessagesMaxMessageLength", "chk%1MessagesCanEditMessages", "cmb%1MessagesCanMarkUrgent",
                                    "cmb%1ProfileSchedule"})
            expected << "Error in " + QString(control).arg(prefix) + "_Validate: " + kRowChanged;
        EXPECT_EQ(f.prompts.messages, expected);
        EXPECT_EQ(f.site.tableText("CallHandler"), before);
        EXPECT_EQ(linesSince(lines), QStringList());
        // Every control ends up showing the second values that showThenChangeElsewhere stored.
        expectShown({{"txt" + prefix + "MessagesMaxMessageLength", "77"},
                     {"chk" + prefix + "MessagesCanEditMessages", "[x]"},
                     {"cmb" + prefix + "MessagesCanMarkUrgent", "Always"},
                     {"cmb" + prefix + "ProfileSchedule", "All Hours"}});
    }
}

// Controls left showing what another program stored (read by a search) write it without a refusal,
// and their next change is judged by it.
TEST_F(MessageSettingsTest, SettingsLeftInAgreementWithAChangeMadeElsewhereAreNoConflictForTheNextChange)
{
    for (const Page& p : kPages) {
        SCOPED_TRACE(p.prefix);
        const QString prefix = p.prefix;
        showThenChangeElsewhere(p);
        f.prompts.messages.clear();
        const QString elsewhere = "txt" + prefix + "MessagesAfterMessageAction";
        auto* edit = control<QCheckBox>("chk" + prefix + "MessagesCanEditMessages");
        auto* urgent = control<QComboBox>("cmb" + prefix + "MessagesCanMarkUrgent");
        auto* schedule = control<QComboBox>("cmb" + prefix + "ProfileSchedule");
        const int lines = updateLines().size();
        // Into agreement, then on to a value of the user's own.
        for (const bool agree : {true, false}) {
            // this->edit is needed because the local edit names the checkbox.
            this->edit("txt" + prefix + "MessagesMaxMessageLength", agree ? "77" : "60", elsewhere);
            edit->setChecked(agree);
            leaveField("chk" + prefix + "MessagesCanEditMessages", elsewhere);
            urgent->setCurrentIndex(urgent->findText(agree ? "Always" : "Never"));
            leaveField("cmb" + prefix + "MessagesCanMarkUrgent", elsewhere);
            showTab(p.tabs, "Profile");
            schedule->setCurrentIndex(schedule->findText(agree ? "All Hours" : "Weekdays"));
            leaveField("cmb" + prefix + "ProfileSchedule", "txt" + prefix + "ProfileAlias");
            showTab(p.tabs, "Messages");
        }
        EXPECT_TRUE(f.prompts.messages.isEmpty()) << f.prompts.messages.join('|').toStdString();
        // The values from the second pass: once each control matched what was stored, the user's
        // own values went through.
        EXPECT_EQ(aliasColumn("CallHandler", p.handlerAlias, "MaxMsgLen"), Variant(qint64(60)));
        EXPECT_EQ(aliasColumn("CallHandler", p.handlerAlias, "EditMsg"), Variant(qint64(0)));
        EXPECT_EQ(aliasColumn("CallHandler", p.handlerAlias, "SendUrgentMsg"), Variant(qint64(0)));
        EXPECT_EQ(aliasColumn("CallHandler", p.handlerAlias, "ScheduleObjectName").toText(), "Weekdays");
        // Four controls times two passes give eight writes, each logged once.
        EXPECT_EQ(linesSince(lines).size(), 8);
    }
}

// The same when the program itself put what is stored back into a control: the maximum length
// after a bad entry, every control after a refusal.
TEST_F(MessageSettingsTest, SettingsPutBackToAChangeMadeElsewhereAreNoConflictForTheNextChange)
{
    for (const Page& p : kPages) {
        SCOPED_TRACE(p.prefix);
        const QString prefix = p.prefix;
        const QString maxLength = "txt" + prefix + "MessagesMaxMessageLength";
        const QString elsewhere = "txt" + prefix + "MessagesAfterMessageAction";
        showThenChangeElsewhere(p);
        f.prompts.messages.clear();
        // The bad entry puts back 77, the value stored elsewhere, so the next entry of 60 is
        // judged against 77 and written.
        edit(maxLength, "abc", elsewhere);
        EXPECT_EQ(f.prompts.messages, QStringList{p.maxLengthMessage});
        EXPECT_EQ(shown(maxLength), "77");
        f.prompts.messages.clear();
        edit(maxLength, "60", elsewhere);
        EXPECT_EQ(f.prompts.messages, QStringList());
        EXPECT_EQ(aliasColumn("CallHandler", p.handlerAlias, "MaxMsgLen"), Variant(qint64(60)));

        // The second round has no search, so the page's other controls still show the first
        // values.
        showThenChangeElsewhere(p, false);
        auto* edit = control<QCheckBox>("chk" + prefix + "MessagesCanEditMessages");
        auto* urgent = control<QComboBox>("cmb" + prefix + "MessagesCanMarkUrgent");
        auto* schedule = control<QComboBox>("cmb" + prefix + "ProfileSchedule");
        // Each control left as it shows is refused and shows what is stored; then each takes a
        // value of the user's own.
        for (const bool refused : {true, false}) {
            f.prompts.messages.clear();
            // First pass: 30, unchecked, Ask Caller and Weekdays all differ from the stored 77,
            // checked, Always and All Hours, so all four are refused and restored. Second pass:
            // the user's own values, judged against what was restored, all pass.
            this->edit(maxLength, refused ? "30" : "60", elsewhere);
            edit->setChecked(false);
            leaveField(edit->objectName(), elsewhere);
            urgent->setCurrentIndex(urgent->findText(refused ? "Ask Caller" : "Never"));
            leaveField(urgent->objectName(), elsewhere);
            showTab(p.tabs, "Profile");
            schedule->setCurrentIndex(schedule->findText("Weekdays"));
            leaveField(schedule->objectName(), "txt" + prefix + "ProfileAlias");
            showTab(p.tabs, "Messages");
            // Four refusals in the first pass and none in the second.
            EXPECT_EQ(f.prompts.messages.size(), refused ? 4 : 0) << f.prompts.messages.join('|').toStdString();
        }
        EXPECT_EQ(aliasColumn("CallHandler", p.handlerAlias, "MaxMsgLen"), Variant(qint64(60)));
        EXPECT_EQ(aliasColumn("CallHandler", p.handlerAlias, "EditMsg"), Variant(qint64(0)));
        EXPECT_EQ(aliasColumn("CallHandler", p.handlerAlias, "SendUrgentMsg"), Variant(qint64(0)));
        EXPECT_EQ(aliasColumn("CallHandler", p.handlerAlias, "ScheduleObjectName").toText(), "Weekdays");
    }
}

} // namespace
