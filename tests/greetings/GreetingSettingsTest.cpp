/*
 * Tests the greeting controls of the call handler page and of the subscriber page. A greeting's
 * enabled box writes TimeExpires: Null when ticked, kPast when cleared. Its allow-input box writes
 * IgnoreDigits: 0 when ticked, 1 when cleared. Its source and repeat lists write PlayWhat and
 * Reprompts each time the focus leaves them. A write that disagrees with what the cache last read
 * is refused with one message and no log line, and the controls then show what is stored. A click
 * that agrees with the row writes nothing. The GreetingTwin table runs the same checks on both
 * pages.
 */
#include "greetings/GreetingPageFixture.h"

#include <optional>

namespace {

// kPast is what clearing an enabled box writes, whatever the row held: in the first test a Null
// and kFuture both become kPast. kFuture is a later time that still shows the box ticked. kMissing
// is an id that names no greeting of the shown handler.
const QString kPast = "1993-01-02 00:00:00";
const QString kFuture = "2030-01-01 00:00:00";
const QString kMissing = "{0BADBEEF-0000-0000-0000-000000000000}";

// Rows are changed through setGreeting, given an assignment such as "TimeExpires = ?" and the
// values for it. Log checks count updateLines() before an action and compare only what follows.
class GreetingSettingsTest : public ::testing::Test, public GreetingPageFixture {
protected:
    void SetUp() override { start(); }

    // Sets a greeting's column and shows the handler again.
    void showWith(const QString& handler, const QString& greeting, const QString& column, const Variant& value)
    {
        setGreeting(handler, greeting, column + " = ?", {value});
        show(handler);
    }
    // The same behind the pane's back: the cache reads it, the controls still show the old value.
    void changeBehindThePane(const QString& handler, const QString& greeting, const QString& column, const Variant& value)
    {
        setGreeting(handler, greeting, column + " = ?", {value});
        // Re-reading the cache lets a click that agrees with the new value count as no change, as
        // in the "already on" cases. Without it, the same click is refused as a change the pane
        // never saw, as the refusal test shows.
        f.state->cache.RequeryAllRecordsets();
    }
    // `before` is the log size counted before an action, so this returns only the lines written
    // since: 10 lines before and 11 after gives the one new line.
    QStringList newLines(int before) const { return updateLines().mid(before); }
};

TEST_F(GreetingSettingsTest, TheEnabledBoxWritesTimeExpiresOnlyWhenItDisagreesWithTheRow)
{
    // The two lines a click on the Alternate box may add. Clearing writes kPast, which the log
    // shows in its own date form. Ticking writes Null, which the log shows as "(NULL)".
    const QString off = logLine("MessagingRule", "Alternate", "salesch", "TimeExpires", "1/2/1993");
    const QString on = logLine("MessagingRule", "Alternate", "salesch", "TimeExpires", "(NULL)");
    // Each case is shown afresh by showWith, so no case depends on the one before it, and an empty
    // log means the click matched the row. Trace of "ticked on a greeting already on": kPast shows
    // the box clear, Null is read into the cache behind it, the click ticks the box, and a ticked
    // box agrees with Null, so nothing is written or logged.
    const struct {
        const char* what;
        Variant stored;                // TimeExpires when shown
        std::optional<Variant> behind; // TimeExpires changed behind the pane before the click, if any
        bool tickedAfter;              // the box after the click
        Variant written;               // TimeExpires afterwards
        QStringList log;
    } cases[] = {
        {"switched on", kPast, {}, true, Variant::null(), {on}},
        {"switched off", Variant::null(), {}, false, kPast, {off}},
        {"a future date switched off", kFuture, {}, false, kPast, {off}},
        {"ticked on a greeting already on", kPast, Variant::null(), true, Variant::null(), {}},
        {"cleared on a greeting already off", kFuture, kPast, false, kPast, {}},
    };
    // The suffix picks the greeting. Across these tests _0 is Standard, _1 Off Hours, _2 Busy and
    // _3 Alternate.
    auto* box = control<QCheckBox>("chkHandlerGreetingEnabled_3");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        showWith("salesch", "Alternate", "TimeExpires", c.stored);
        if (c.behind)
            changeBehindThePane("salesch", "Alternate", "TimeExpires", *c.behind);
        // Counted before the click so that newLines returns just what the click wrote.
        const int lines = updateLines().size();
        box->click();
        EXPECT_EQ(box->isChecked(), c.tickedAfter);
        EXPECT_EQ(greetingColumn("salesch", "Alternate", "TimeExpires"), c.written);
        EXPECT_EQ(newLines(lines), c.log);
        // The greeting's other controls follow the box on every click.
        for (const char* name : {"txtHandlerGreetingsAfterGreetingAction_3", "cmbHandlerGreetingChangeAfterGreetingAction_3",
                                 "chkHandlerGreetingAllowUserInput_3", "cmbHandlerGreetingRepeat_3", "cmbHandlerGreetingSource_3"})
            EXPECT_EQ(enabled(name), c.tickedAfter) << name;
    }
    // No case, written or skipped, shows any message.
    EXPECT_TRUE(f.prompts.messages.isEmpty()) << f.prompts.messages.join('|').toStdString();
}

// Another program switched the greeting off or stopped its input, unseen by the cache: the click
// that would do the same is refused, and the box then shows what that program stored.
TEST_F(GreetingSettingsTest, AfterARefusalTheBoxShowsWhatAnotherProgramStored)
{
    // The text a refusal carries when the row no longer holds what the cache read. Each message is
    // the control's own prefix followed by this text.
    const QString rowChanged = "Row cannot be located for updating. Some values may have been changed since it was last read.";
    // `shown` ticks the box (a Null TimeExpires, IgnoreDigits 0), and `elsewhere` would clear it.
    // The click therefore does what the other program did, yet it is refused, because the cache
    // never re-read the row. The other program's value survives, and the box drops to clear.
    const struct {
        const char* box;
        const char* greeting;
        const char* column;
        Variant shown, elsewhere;
        QString message;
        const char* followsOff; // a control the greeting switched off disables, if any
    } cases[] = {
        {"chkHandlerGreetingEnabled_3", "Alternate", "TimeExpires", Variant::null(), kPast,
         "Error in chkHandlerGreetingEnabled_Click:" + rowChanged, "chkHandlerGreetingAllowUserInput_3"},
        {"chkHandlerGreetingAllowUserInput_0", "Standard", "IgnoreDigits", 0, 1,
         "Error in chkHandlerGreetingAllowUserInput_Click:" + rowChanged, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.box);
        showWith("salesch", c.greeting, c.column, c.shown);
        // A bare setGreeting, with no requery, so the cache still holds c.shown when the box is
        // clicked.
        setGreeting("salesch", c.greeting, QString(c.column) + " = ?", {c.elsewhere});
        auto* box = control<QCheckBox>(c.box);
        ASSERT_TRUE(box->isChecked());
        const int lines = updateLines().size();
        f.prompts.messages.clear();
        box->click();
        EXPECT_EQ(f.prompts.messages, QStringList{c.message});
        EXPECT_EQ(greetingColumn("salesch", c.greeting, c.column), c.elsewhere);
        EXPECT_EQ(newLines(lines), QStringList());
        // Cleared now, showing the stored value rather than the value shown before the click.
        EXPECT_FALSE(box->isChecked());
        if (c.followsOff) {
            // Only the enabled case names a follower: with Alternate shown off, its allow-input
            // box is disabled too.
            EXPECT_FALSE(enabled(c.followsOff));
        }
    }
}

// A box clicked into agreement with a change made elsewhere writes nothing and now shows what is
// stored: its next click is written, not refused as a change the user never saw.
TEST_F(GreetingSettingsTest, AfterABoxAgreedWithAChangeMadeElsewhereItsNextClickIsWritten)
{
    // Unlike the refusal test, the other program's value is read into the cache. The first click
    // clears the box, matches that value and writes nothing. The second click ticks the box and
    // writes c.written (Null or 0) as the one log line.
    const struct {
        const char* box;
        const char* greeting;
        const char* column;
        Variant shown, elsewhere, written;
    } cases[] = {
        {"chkHandlerGreetingEnabled_3", "Alternate", "TimeExpires", Variant::null(), kPast, Variant::null()},
        {"chkHandlerGreetingAllowUserInput_0", "Standard", "IgnoreDigits", 0, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.box);
        showWith("salesch", c.greeting, c.column, c.shown);
        changeBehindThePane("salesch", c.greeting, c.column, c.elsewhere);
        auto* box = control<QCheckBox>(c.box);
        const int lines = updateLines().size();
        box->click();
        EXPECT_EQ(newLines(lines), QStringList());
        box->click();
        EXPECT_TRUE(f.prompts.messages.isEmpty()) << f.prompts.messages.join('|').toStdString();
        EXPECT_EQ(greetingColumn("salesch", c.greeting, c.column), c.written);
        // One line in all, from the second click; the first added none.
        EXPECT_EQ(newLines(lines).size(), 1);
    }
}

TEST_F(GreetingSettingsTest, TheAllowInputBoxWritesIgnoreDigitsOnlyWhereItDiffers)
{
    // IgnoreDigits 0 shows ticked and 1 cleared. The log writes these numbers with a leading
    // space, as " 1" and " 0".
    auto* box = control<QCheckBox>("chkHandlerGreetingAllowUserInput_0");
    auto line = [&](const char* value) { return logLine("MessagingRule", "Standard", "salesch", "IgnoreDigits", value); };

    showWith("salesch", "Standard", "IgnoreDigits", 0);
    int lines = updateLines().size();
    box->click(); // cleared
    EXPECT_EQ(greetingColumn("salesch", "Standard", "IgnoreDigits"), Variant(qint64(1)));
    EXPECT_EQ(newLines(lines), QStringList{line(" 1")});

    lines = updateLines().size();
    box->click(); // ticked
    EXPECT_EQ(greetingColumn("salesch", "Standard", "IgnoreDigits"), Variant(qint64(0)));
    EXPECT_EQ(newLines(lines), QStringList{line(" 0")});

    // A Null shows ticked and is not written by the load; clearing leaves it, ticking writes 0.
    showWith("salesch", "Standard", "IgnoreDigits", Variant::null());
    EXPECT_TRUE(box->isChecked());
    lines = updateLines().size();
    box->click();
    EXPECT_TRUE(greetingColumn("salesch", "Standard", "IgnoreDigits").isNull());
    EXPECT_EQ(newLines(lines), QStringList());
    box->click();
    EXPECT_EQ(greetingColumn("salesch", "Standard", "IgnoreDigits"), Variant(qint64(0)));
    EXPECT_EQ(newLines(lines), QStringList{line(" 0")});
    EXPECT_TRUE(f.prompts.messages.isEmpty()) << f.prompts.messages.join('|').toStdString();
}

// Every time the focus leaves one of these lists, the list writes its position, even when it is
// unchanged. It writes nothing while showing no entry. When the hidden greeting id matches no
// greeting, each list shows one message instead.
TEST_F(GreetingSettingsTest, LeavingTheSourceOrRepeatListWritesItsPositionEveryTime)
{
    show("salesch");
    activate();
    control<QTabWidget>("tabHandlerInfo")->setCurrentIndex(2);
    control<QTabWidget>("tabHandlerGreetingInfo")->setCurrentIndex(1);
    // The _1 lists belong to the Off Hours greeting, so the page's greetings tab (index 2) and
    // that greeting's tab (index 1) are made current first.
    auto* source = control<QComboBox>("cmbHandlerGreetingSource_1");
    auto* repeat = control<QComboBox>("cmbHandlerGreetingRepeat_1");
    auto line = [&](const char* column, const char* value) {
        return logLine("MessagingRule", "Off Hours", "salesch", column, value);
    };

    // The focus goes to a control that validates nothing.
    QWidget* elsewhere = control("chkHandlerGreetingEnabled_1");
    int lines = updateLines().size();
    // "Blank" is written as PlayWhat 2. Elsewhere in these tests, 0 shows as "System" and 1 as
    // "Recording".
    source->setCurrentIndex(source->findText("Blank"));
    // Moving the focus to `elsewhere` is what makes the list write. Setting the index alone writes
    // nothing.
    leave(source, elsewhere);
    EXPECT_EQ(greetingColumn("salesch", "Off Hours", "PlayWhat"), Variant(qint64(2)));
    leave(repeat, elsewhere); // unchanged: written all the same
    repeat->setCurrentIndex(repeat->findText("9 times"));
    leave(repeat, elsewhere);
    EXPECT_EQ(greetingColumn("salesch", "Off Hours", "Reprompts"), Variant(qint64(9)));
    // Three lines in order: Blank as 2, the unchanged repeat count as its stored 0, then 9.
    EXPECT_EQ(newLines(lines), QStringList({line("PlayWhat", " 2"), line("Reprompts", " 0"), line("Reprompts", " 9")}));

    // A list showing no entry has nothing to write.
    lines = updateLines().size();
    // Index -1 leaves the list showing no entry, so leaving it writes nothing and PlayWhat keeps
    // the 2 written above.
    source->setCurrentIndex(-1);
    leave(source, elsewhere);
    EXPECT_EQ(greetingColumn("salesch", "Off Hours", "PlayWhat"), Variant(qint64(2)));

    // A hidden id naming no greeting of the shown handler.
    control<QLineEdit>("txtHandlerGreetingObjectID_1")->setText(kMissing);
    source->setCurrentIndex(0);
    leave(source, elsewhere);
    leave(repeat, elsewhere);
    // Each list reports the id it could not find, one message per leave. Neither writes a line,
    // and PlayWhat keeps its 2.
    EXPECT_EQ(f.prompts.messages,
              QStringList({"Error in cmbHandlerGreetingSource - unable to find Messaging rule objectID=" + kMissing,
                           "Error in cmbHandlerGreetingsRepeat_Validate - unable to find Messaging rule objectID=" + kMissing}));
    EXPECT_EQ(newLines(lines), QStringList());
    EXPECT_EQ(greetingColumn("salesch", "Off Hours", "PlayWhat"), Variant(qint64(2)));
}

// The cache's shared handler and greeting rows are moved to salesch while goodbyech stays shown.
// The click must still write goodbyech's Alternate and leave salesch's value as it was read into
// salesBefore.
TEST_F(GreetingSettingsTest, AfterTheSharedRowsMovedToAnotherHandlerTheShownOneIsWritten)
{
    show("goodbyech");
    // Other code leaves the cache on another handler and its greetings.
    RecordsetCache& cache = f.state->cache;
    const QString sales = handlerId("salesch");
    cache.rsCallHandler.moveFirst();
    ASSERT_TRUE(cache.rsCallHandler.find("CallHandlerObjectID", sales));
    // The filter narrows the greeting rows to salesch's, so a write made through the row the cache
    // stands on would land on salesch.
    cache.rsMessagingRule.setFilter("ParentObjectID", sales);
    const Variant salesBefore = greetingColumn("salesch", "Alternate", "TimeExpires");

    const int lines = updateLines().size();
    control<QCheckBox>("chkHandlerGreetingEnabled_3")->click();
    EXPECT_TRUE(greetingColumn("goodbyech", "Alternate", "TimeExpires").isNull());
    EXPECT_EQ(greetingColumn("salesch", "Alternate", "TimeExpires"), salesBefore);
    EXPECT_EQ(updateLines().mid(lines), QStringList{logLine("MessagingRule", "Alternate", "goodbyech", "TimeExpires", "(NULL)")});
}

} // namespace

namespace {

TEST_F(GreetingSettingsTest, TheSubscriberPagesBoxesWriteTheirOwnHandlersGreetingsWhereverTheRowsStand)
{
    // Node type 1 is the type the subscriber twin passes below.
    show("amoreno_ch", 1);
    // The shared rows stand on another handler's greetings, as a redraw or a search can leave them.
    RecordsetCache& cache = f.state->cache;
    // As in the call handler test, but moved by key, with salesch's first greeting row current.
    cache.rsCallHandler.moveToKey("CallHandlerObjectID", handlerId("salesch"));
    cache.rsMessagingRule.setFilter("ParentObjectID", handlerId("salesch"));
    cache.rsMessagingRule.moveFirst();
    const QString salesBusy = greetingColumn("salesch", "Busy", "TimeExpires").textOrEmpty();
    const int lines = updateLines().size();

    control<QCheckBox>("chkSubscriberGreetingEnabled_2")->click();
    EXPECT_EQ(greetingColumn("amoreno_ch", "Busy", "TimeExpires"), Variant::null());
    EXPECT_TRUE(enabled("chkSubscriberGreetingAllowInput_2"));
    control<QCheckBox>("chkSubscriberGreetingAllowInput_0")->click();
    // Clearing allow input writes 1, read back as text.
    EXPECT_EQ(greetingColumn("amoreno_ch", "Standard", "IgnoreDigits").toText(), "1");

    EXPECT_EQ(newLines(lines), QStringList({logLine("MessagingRule", "Busy", "amoreno_ch", "TimeExpires", "(NULL)"),
                                            logLine("MessagingRule", "Standard", "amoreno_ch", "IgnoreDigits", " 1")}));
    // salesch's Busy row, captured as text before the clicks, is unchanged.
    EXPECT_EQ(greetingColumn("salesch", "Busy", "TimeExpires").textOrEmpty(), salesBusy);
    EXPECT_TRUE(f.prompts.messages.isEmpty()) << f.prompts.messages.join('|').toStdString();
}

} // namespace

namespace {

// The call handler page's greeting tabs and the subscriber page's, for what the twins share.
struct GreetingTwin {
    const char* what;
    const char* owner; // the handler whose greetings the page shows
    qint16 nodeType;
    const char* pageTabs;     // the page's tabs, the greetings tab at 2
    // Greeting tab index 0 is Standard, 1 Off Hours, 2 Busy and 3 Alternate, matching the control
    // suffixes.
    const char* greetingTabs; // one tab per greeting
    const char* enabled;
    const char* allowInput;
    const char* source;
    const char* repeat;
    QStringList refusals; // the messages of the four controls, each before the database's reason
    const char* afterGreeting;
    const char* changeAfterGreeting;
};

// The refusal prefixes are in the order the refusal tests act: the enabled box, allow input,
// source, repeat.
const GreetingTwin kGreetingTwins[] = {
    {"call handler",
     "salesch",
     3,
     "tabHandlerInfo",
     "tabHandlerGreetingInfo",
     "chkHandlerGreetingEnabled",
     "chkHandlerGreetingAllowUserInput",
     "cmbHandlerGreetingSource",
     "cmbHandlerGreetingRepeat",
     {"Error in chkHandlerGreetingEnabled_Click:", "Error in chkHandlerGreetingAllowUserInput_Click:",
      "Error in cmbHandlerGreetingSource_Validate:", "Error in cmbHandlerGreetingRepeat_Validate:"},
     "txtHandlerGreetingsAfterGreetingAction",
     "cmbHandlerGreetingChangeAfterGreetingAction"},
    {"subscriber",
     "amoreno_ch",
     1,
     "tabSubscriberDetails",
     "tabSubscriberGreetings",
     "chkSubscriberGreetingEnabled",
     "chkSubscriberGreetingAllowInput",
     "cmbSubscriberGreetingSource",
     "cmbSubscriberGreetingsRepeat",
     {"Error in chkSubscriberGreetingEnabled_Click:", "Error in chkSubscriberGreetingAllowInput_Cick:",
      "Error in cmbSubscriberGreetingSource_Validate:", "Error in cmbSubscriberGreetingsRepeat_Validate:"},
     "txtSubscriberGreetingAfterGreetingAction",
     "cmdSubscriberGreetingChangeAfterGreetingAction"},
};

// A trigger aborts every update with "refused", so each of the four actions shows one message
// ending in that text, the table stays as it was and no line is logged. The controls then show
// what is stored: Alternate clear (kPast), allow input ticked (0), "Recording" (PlayWhat 1) and "2
// times".
TEST_F(GreetingSettingsTest, ARefusedUpdateIsOneMessageNoLogLineAndTheControlsShowWhatIsStored)
{
    activate();
    for (const GreetingTwin& t : kGreetingTwins) {
        SCOPED_TRACE(t.what);
        auto name = [](const char* control, int greeting) { return QString("%1_%2").arg(control).arg(greeting); };
        setGreeting(t.owner, "Alternate", "TimeExpires = ?", {kPast});
        setGreeting(t.owner, "Standard", "IgnoreDigits = 0");
        setGreeting(t.owner, "Off Hours", "TimeExpires = NULL, PlayWhat = 1, Reprompts = 2");
        show(t.owner, t.nodeType);
        control<QTabWidget>(t.pageTabs)->setCurrentIndex(2);
        control<QTabWidget>(t.greetingTabs)->setCurrentIndex(1);
        // RAISE(ABORT) fails each UPDATE with the given text. The trigger is dropped at the end of
        // each pass so the next twin starts without it.
        f.site.exec("CREATE TRIGGER refuse BEFORE UPDATE ON MessagingRule BEGIN SELECT RAISE(ABORT, 'refused'); END");
        // The whole table as text, to prove that no refused write changed any row.
        const QString before = f.site.tableText("MessagingRule");
        const int lines = updateLines().size();
        f.prompts.messages.clear();

        control<QCheckBox>(name(t.enabled, 3))->click();    // on
        control<QCheckBox>(name(t.allowInput, 0))->click(); // off
        auto* source = control<QComboBox>(name(t.source, 1));
        auto* repeat = control<QComboBox>(name(t.repeat, 1));
        QWidget* elsewhere = control(name(t.enabled, 1));
        source->setCurrentIndex(source->findText("Blank"));
        leave(source, elsewhere);
        repeat->setCurrentIndex(repeat->findText("9 times"));
        leave(repeat, elsewhere);

        QStringList expected;
        for (const QString& refusal : t.refusals)
            expected << refusal + "refused";
        EXPECT_EQ(f.prompts.messages, expected);
        EXPECT_EQ(f.site.tableText("MessagingRule"), before);
        EXPECT_EQ(newLines(lines), QStringList());
        expectShown({{name(t.enabled, 3), "[ ]"},
                     {name(t.allowInput, 0), "[x]"},
                     {name(t.source, 1), "Recording"},
                     {name(t.repeat, 1), "2 times"}});
        // Alternate is still off after the refusal, so its other controls stay disabled.
        expectEnabled({name(t.allowInput, 3), name(t.source, 3), name(t.repeat, 3)}, false);
        f.site.exec("DROP TRIGGER refuse");
    }
}

// The rows change after the page was shown, and a search reads them into the cache but not into
// the controls. Each of the four actions is refused with the row-changed text, and the controls
// then show the new values: a later TimeExpires ticks Alternate, IgnoreDigits 2 shows clear,
// PlayWhat 0 shows "System", and Reprompts 5 shows "5 times".
TEST_F(GreetingSettingsTest, ChangesElsewhereThatASearchReadAreRefusedAndTheControlsShowWhatIsStoredForTheNextChange)
{
    const QString rowChanged = "Row cannot be located for updating. Some values may have been changed since it was last read.";
    const QString later = "2031-06-01 00:00:00";
    activate();
    for (const GreetingTwin& t : kGreetingTwins) {
        SCOPED_TRACE(t.what);
        auto name = [](const char* control, int greeting) { return QString("%1_%2").arg(control).arg(greeting); };
        setGreeting(t.owner, "Alternate", "TimeExpires = ?", {kFuture});
        setGreeting(t.owner, "Standard", "IgnoreDigits = 1");
        setGreeting(t.owner, "Off Hours", "TimeExpires = NULL, PlayWhat = 1, Reprompts = 2");
        show(t.owner, t.nodeType);
        control<QTabWidget>(t.pageTabs)->setCurrentIndex(2);
        control<QTabWidget>(t.greetingTabs)->setCurrentIndex(1);
        // Another program changes what the page shows, each change leaving the boxes as they are;
        // a search then reads it into the cache.
        setGreeting(t.owner, "Alternate", "TimeExpires = ?", {later});
        setGreeting(t.owner, "Standard", "IgnoreDigits = 2");
        setGreeting(t.owner, "Off Hours", "PlayWhat = 0, Reprompts = 5");
        f.searchSubscribersAndCancel();
        const QString before = f.site.tableText("MessagingRule");
        const int lines = updateLines().size();
        f.prompts.messages.clear();

        control<QCheckBox>(name(t.enabled, 3))->click();    // off
        control<QCheckBox>(name(t.allowInput, 0))->click(); // on
        auto* source = control<QComboBox>(name(t.source, 1));
        QWidget* elsewhere = control(name(t.enabled, 1));
        source->setCurrentIndex(source->findText("Blank"));
        leave(source, elsewhere);
        // The repeat list is unchanged on screen, yet its write of 2 meets a stored 5 and is
        // refused.
        leave(control(name(t.repeat, 1)), elsewhere); // unchanged, written all the same

        QStringList expected;
        for (const QString& refusal : t.refusals)
            expected << refusal + rowChanged;
        EXPECT_EQ(f.prompts.messages, expected);
        EXPECT_EQ(f.site.tableText("MessagingRule"), before);
        EXPECT_EQ(newLines(lines), QStringList());
        expectShown({{name(t.enabled, 3), "[x]"},
                     {name(t.allowInput, 0), "[ ]"},
                     {name(t.source, 1), "System"},
                     {name(t.repeat, 1), "5 times"}});
        // Alternate reads as on after the refusal, so its followers are enabled.
        expectEnabled({name(t.allowInput, 3), name(t.source, 3), name(t.repeat, 3)}, true);

        // What the controls show now is what the next change is judged by.
        f.prompts.messages.clear();
        // Clearing Alternate, ticking allow input and choosing Blank now agree with what the cache
        // read. Each is written, giving three lines and no message.
        control<QCheckBox>(name(t.enabled, 3))->click();
        control<QCheckBox>(name(t.allowInput, 0))->click();
        source->setCurrentIndex(source->findText("Blank"));
        leave(source, elsewhere);
        EXPECT_EQ(f.prompts.messages, QStringList());
        EXPECT_EQ(newLines(lines).size(), 3);
    }
}

// A list left showing what another program stored (read by a search) writes that value without a
// refusal, and the list's next change is judged by it.
TEST_F(GreetingSettingsTest, AListLeftInAgreementWithAChangeMadeElsewhereIsWrittenAndSoIsItsNextChange)
{
    activate();
    for (const GreetingTwin& t : kGreetingTwins) {
        SCOPED_TRACE(t.what);
        auto name = [](const char* control, int greeting) { return QString("%1_%2").arg(control).arg(greeting); };
        setGreeting(t.owner, "Off Hours", "TimeExpires = NULL, PlayWhat = 1, Reprompts = 2");
        show(t.owner, t.nodeType);
        control<QTabWidget>(t.pageTabs)->setCurrentIndex(2);
        control<QTabWidget>(t.greetingTabs)->setCurrentIndex(1);
        // The other program stores Blank (2) and 5, and the search reads them. Choosing the same
        // on screen is written without refusal, and the later "System" and "1 time" follow the
        // same way: four writes, four lines.
        setGreeting(t.owner, "Off Hours", "PlayWhat = 2, Reprompts = 5");
        f.searchSubscribersAndCancel();
        const int lines = updateLines().size();
        f.prompts.messages.clear();
        QWidget* elsewhere = control(name(t.enabled, 1));
        auto* source = control<QComboBox>(name(t.source, 1));
        auto* repeat = control<QComboBox>(name(t.repeat, 1));
        source->setCurrentIndex(source->findText("Blank"));
        leave(source, elsewhere);
        repeat->setCurrentIndex(repeat->findText("5 times"));
        leave(repeat, elsewhere);
        source->setCurrentIndex(source->findText("System"));
        leave(source, elsewhere);
        repeat->setCurrentIndex(repeat->findText("1 time"));
        leave(repeat, elsewhere);
        EXPECT_TRUE(f.prompts.messages.isEmpty()) << f.prompts.messages.join('|').toStdString();
        EXPECT_EQ(greetingColumn(t.owner, "Off Hours", "PlayWhat"), Variant(qint64(0)));
        EXPECT_EQ(greetingColumn(t.owner, "Off Hours", "Reprompts"), Variant(qint64(1)));
        EXPECT_EQ(newLines(lines).size(), 4);
    }
}

// A click refused because another program changed the row, or because its trigger ignored the
// write, leaves the box showing what is stored; each of the user's next clicks is then run as the
// first one was: written, logged, and followed by the greeting's other controls.
TEST_F(GreetingSettingsTest, AfterARefusedClickEachNextClickOfTheBoxIsWrittenAndFollowed)
{
    const QString rowChanged = "Row cannot be located for updating. Some values may have been changed since it was last read.";
    const struct {
        const char* what;
        // Picks the twin's enabled or allow-input base name, so one case table serves both pages.
        const char* GreetingTwin::*box;
        // An index into the twin's refusals: 0 is the enabled box, 1 is allow input.
        int refusal; // of the twin's refusals
        const char* greeting;
        int index;
        const char* column;
        Variant shown;                    // the box clear
        std::optional<Variant> elsewhere; // another program's value, the box still clear; else a trigger ignores the write
        Variant ticked, cleared;          // what the next two clicks write
        const char* tickedLog;
        const char* clearedLog;
        bool switches; // the greeting's other controls follow the box
    } cases[] = {
        {"enabled, changed elsewhere", &GreetingTwin::enabled, 0, "Busy", 2, "TimeExpires", kPast, Variant("1994-03-04 00:00:00"),
         Variant::null(), kPast, "(NULL)", "1/2/1993", true},
        {"enabled, ignored by a trigger", &GreetingTwin::enabled, 0, "Busy", 2, "TimeExpires", kPast, std::nullopt, Variant::null(),
         kPast, "(NULL)", "1/2/1993", true},
        {"allow input, changed elsewhere", &GreetingTwin::allowInput, 1, "Standard", 0, "IgnoreDigits", qint64(1),
         Variant(qint64(2)), qint64(0), qint64(1), " 0", " 1", false},
        {"allow input, ignored by a trigger", &GreetingTwin::allowInput, 1, "Standard", 0, "IgnoreDigits", qint64(1), std::nullopt,
         qint64(0), qint64(1), " 0", " 1", false},
    };
    activate();
    for (const GreetingTwin& t : kGreetingTwins) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(t.what) + ", " + c.what);
            auto name = [&](const char* control) { return QString("%1_%2").arg(control).arg(c.index); };
            const QString box = name(t.*c.box);
            const QStringList followers = {name(t.afterGreeting), name(t.changeAfterGreeting), name(t.allowInput), name(t.repeat),
                                           name(t.source)};
            setGreeting(t.owner, "Standard", "TimeExpires = NULL");
            setGreeting(t.owner, c.greeting, QString(c.column) + " = ?", {c.shown});
            show(t.owner, t.nodeType);
            control<QTabWidget>(t.pageTabs)->setCurrentIndex(2);
            control<QTabWidget>(t.greetingTabs)->setCurrentIndex(c.index);
            // Either another program changes the row, or RAISE(IGNORE) makes every update touch no
            // row. Both are refused with the row-changed text, so value_or below expects the other
            // value or the untouched c.shown.
            if (c.elsewhere)
                setGreeting(t.owner, c.greeting, QString(c.column) + " = ?", {*c.elsewhere});
            else
                f.site.exec("CREATE TRIGGER Swallow BEFORE UPDATE ON MessagingRule BEGIN SELECT RAISE(IGNORE); END");
            const int lines = updateLines().size();
            f.prompts.messages.clear();

            clickWithMouse(box);
            EXPECT_EQ(f.prompts.messages, QStringList{t.refusals[c.refusal] + rowChanged});
            EXPECT_EQ(greetingColumn(t.owner, c.greeting, c.column), c.elsewhere.value_or(c.shown));
            EXPECT_EQ(newLines(lines), QStringList());
            EXPECT_EQ(shown(box), "[ ]");
            if (c.switches)
                expectEnabled(followers, false);
            // The trigger goes before the next clicks so that they can be written.
            if (!c.elsewhere)
                f.site.exec("DROP TRIGGER Swallow");
            f.prompts.messages.clear();

            clickWithMouse(box);
            EXPECT_EQ(shown(box), "[x]");
            EXPECT_EQ(greetingColumn(t.owner, c.greeting, c.column), c.ticked);
            EXPECT_EQ(newLines(lines), QStringList{logLine("MessagingRule", c.greeting, t.owner, c.column, c.tickedLog)});
            if (c.switches)
                expectEnabled(followers, true);

            clickWithMouse(box);
            EXPECT_EQ(shown(box), "[ ]");
            EXPECT_EQ(greetingColumn(t.owner, c.greeting, c.column), c.cleared);
            // Both lines are listed because `lines` was counted once, before the refused click.
            EXPECT_EQ(newLines(lines), QStringList({logLine("MessagingRule", c.greeting, t.owner, c.column, c.tickedLog),
                                                    logLine("MessagingRule", c.greeting, t.owner, c.column, c.clearedLog)}));
            if (c.switches)
                expectEnabled(followers, false);
            EXPECT_EQ(f.prompts.messages, QStringList());
        }
    }
}

} // namespace
