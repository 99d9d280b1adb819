/*
 * Tests the record commands of the greeting, subscriber and interview question pages. Clicking a
 * record button opens an frmRecordFile window, which the tests drive from a zero-interval timer:
 * they feed a take to a fake audio device, record it, then save, discard or close the window.
 * Afterwards they check the sound file, the MessagingRule and InterviewQuestion rows, the change
 * log, the prompts shown and the file each SonotropeCtrl is bound to. The fixture starts every
 * test on the sales handler's Busy greeting, whose file holds oldSound. FileOpens uses inotify to
 * count how often a file is opened once the test starts watching it.
 */
#include "audio/WavFile.h"
#include "fakes/FakeAudioDevice.h"
#include "fixtures/LongSound.h"
#include "greetings/GreetingPageFixture.h"
#include "greetings/frmRecordFile.h"
#include "system/SharedFileSystem.h"
#include "widgets/SonotropeCtrl.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <functional>
#include <optional>
#include <sys/inotify.h>
#include <unistd.h>

namespace {

// How often a file is opened from now on.
class FileOpens {
public:
    // Creates a non-blocking inotify instance and watches only `path`, so each event read later
    // concerns that one file. A watch that cannot be added fails the expectation but leaves the
    // object usable, and count then stays at zero.
    explicit FileOpens(const QString& path)
        : m_fd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        // Closings are watched too: like events in a row not yet read would be merged into one.
        EXPECT_GE(inotify_add_watch(m_fd, QFile::encodeName(path).constData(), IN_OPEN | IN_CLOSE), 0) << path.toStdString();
    }
    // The watch is released along with the descriptor that owns it.
    ~FileOpens() { ::close(m_fd); }
    // Copying is deleted because two copies would close the same descriptor twice.
    FileOpens(const FileOpens&) = delete;
    FileOpens& operator=(const FileOpens&) = delete;

    // Drains every pending event and adds the opens to a running total, so the result counts every
    // open since construction, not just those since the last call. With nothing queued, the
    // non-blocking read returns -1 and the loop ends at once.
    int count()
    {
        // Aligned for inotify_event so the casts below read properly aligned headers; 4096 bytes
        // hold many events per read.
        alignas(inotify_event) char buffer[4096];
        // Reads repeat until the queue is empty, because one buffer may not hold all pending
        // events.
        for (ssize_t n; (n = ::read(m_fd, buffer, sizeof buffer)) > 0;) {
            for (ssize_t at = 0; at < n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                // Close events are read but not counted; only the IN_OPEN bit adds one.
                m_opens += (event->mask & IN_OPEN) != 0;
                // Each record is a fixed header followed by `len` bytes of name, so this steps to
                // the next one. A watch on a single file normally reports len 0.
                at += ssize_t(sizeof(inotify_event) + event->len);
            }
        }
        return m_opens;
    }

private:
    // Owned inotify descriptor, closed by the destructor.
    int m_fd;
    // Running total of opens, kept across calls to count.
    int m_opens = 0;
};

// An ObjectID that the cases below use where they need a greeting id matching no MessagingRule
// row.
const QString kMissing = "{0BADBEEF-0000-0000-0000-000000000000}";

// Fixture whose pages, site database, prompts and fake audio devices come from GreetingPageFixture
// through `f`. Each test begins on the sales handler's greetings with the Busy tab (index 2)
// shown.
class RecordCommandsTest : public ::testing::Test, public GreetingPageFixture {
protected:
    // Order matters: the Busy file is written only after the page first shows the tab. Switching
    // to tab 0 and back makes the page show the greeting again now that its file exists, and the
    // assertion confirms the player is bound to it.
    void SetUp() override
    {
        // While the recording window is open, the tests expect players to be bound to this copy
        // instead of the greeting's file.
        ASSERT_TRUE(QFile::copy(QStringLiteral(TW_DONOTDELETE_WAV), f.programFolder.path() + "/donotdelete.wav"));
        startOnSalesGreetings();
        greetingTabs->setCurrentIndex(2);
        busyFile = f.site.streamFilesPath() + "mr_salesch_Busy_1.wav";
        writeWavFile(busyFile, oldSound);
        greetingTabs->setCurrentIndex(0);
        greetingTabs->setCurrentIndex(2);
        ASSERT_EQ(player->SoundFile(), busyFile);
    }

    // Clicks the record button; while the recording window is up, `inWindow` plays the
    // administrator's part in it.
    void recordWith(const std::function<void(frmRecordFile&)>& inWindow, const QString& button = "cmdHandlerRecord")
    {
        // A click that never shows the window fails here, and `inWindow` never runs.
        EXPECT_TRUE(clickRecord(button, inWindow));
    }
    // Whether the click opened the recording window.
    bool clickRecord(const QString& button, const std::function<void(frmRecordFile&)>& inWindow)
    {
        // Set only by the timer callback; it stays false when the click returns without a visible
        // frmRecordFile.
        bool opened = false;
        // Polled: the command lets timers run while it waits for its control, before the window is up.
        QTimer poll;
        poll.setInterval(0);
        // Scans all top-level widgets for a visible recording window. The timer is stopped before
        // calling `inWindow`, so the callback acts once even if `inWindow` spins the loop again.
        QObject::connect(&poll, &QTimer::timeout, [&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* window = qobject_cast<frmRecordFile*>(w); window && window->isVisible()) {
                    poll.stop();
                    opened = true;
                    inWindow(*window);
                    return;
                }
        });
        // Started before the click, because the click does not return until the command has
        // finished with the window.
        poll.start();
        // Any window `inWindow` leaves open is not closed here.
        control<QPushButton>(button)->click();
        return opened;
    }
    // The take is loaded into the most recently created fake device, taken to be the window's,
    // before recording starts so the recording captures those samples.
    void recordTake(frmRecordFile& window)
    {
        f.audioDevices.last()->capture = take.samples;
        window.snRecord()->findChild<QToolButton*>("recordButton")->click();
        // Checks that the control entered recording. The window has no stop step, so saving or
        // discarding ends the recording.
        ASSERT_EQ(window.snRecord()->activity(), SonotropeCtrl::Activity::Recording);
    }
    // Saves through the window's own button, the administrator's path.
    static void save(frmRecordFile& window) { window.findChild<QPushButton*>("cmdSave")->click(); }

    // The subscriber page of Alice with one of her greetings in front.
    void showSubscriberGreeting(int tab)
    {
        // Opens Alice's subscriber page. Tab 2 of the details holds her greetings, and `tab` picks
        // one of them.
        show("amoreno_ch", 1);
        control<QTabWidget>("tabSubscriberDetails")->setCurrentIndex(2);
        control<QTabWidget>("tabSubscriberGreetings")->setCurrentIndex(tab);
    }
    // Builds the expected prompt for a missing row. Its lowercase "error in" prefix differs from
    // the "Error in ...:" prompts. For example, notFound("cmdHandlerRecord", id) gives "error in
    // cmdHandlerRecord - unable to find messaging rule by ObjectID=" followed by id.
    static QString notFound(const char* command, const QString& id)
    {
        return QString("error in %1 - unable to find messaging rule by ObjectID=").arg(command) + id;
    }

    // File the window works on: it starts as a copy of the greeting and keeps the recording when
    // the save fails.
    QString tempWav() const { return f.programFolder.path() + "/TempWavFile.wav"; }
    // Leftover temporary files in the program folder; a successful save is expected to leave none.
    QStringList tempFiles() const { return QDir(f.programFolder.path()).entryList({"TWR_TEMP_*"}, QDir::Files); }

    // Full path of the sales handler's Busy greeting file, written in SetUp.
    QString busyFile;
    // Two different tones, so comparing samples tells which sound a file holds.
    const WavData oldSound = toneWav(900, 440, WavFormat{8000, 1, 16});
    const WavData take = toneWav(600, 300, WavFormat{8000, 1, 16});
};

// The call handler page records its own greeting, the subscriber page its handler's; other code
// may leave the shared rows on another handler while the window is open.
TEST_F(RecordCommandsTest, ASavedRecordingReplacesTheGreetingsFileAndItsRowNamesIt)
{
    // Alice's Standard greeting is given a file holding the old sound, so both cases start from a
    // known recording.
    const QString alicesName = "mr_amoreno_ch_Standard_1.wav";
    setGreeting("amoreno_ch", "Standard", "StreamPath = ?", {alicesName});
    writeWavFile(f.site.streamFilesPath() + alicesName, oldSound);
    const struct {
        const char* what;
        const char* owner;
        const char* greeting;
        QString name; // of the greeting's file, as its row names it afterwards
        const char* button;
        const char* player;
        const char* frame;
        // The player's device index is how the test finds the samples the player played after the
        // save.
        int device; // the player's sound device
    } cases[] = {
        {"call handler", "salesch", "Busy", "mr_salesch_Busy_1.wav", "cmdHandlerRecord", "SotrHandlerGreeting",
         "frameSonotropeHandlerGreeting", 0},
        {"subscriber", "amoreno_ch", "Standard", alicesName, "cmdSubscriberRecord", "SotrsubscriberGreeting",
         "frameSonotropeSubscriberGreeting", 1},
    };
    // Another handler whose greeting rows the window's lambda moves the shared recordsets onto.
    const QString other = handlerId("goodbyech");
    // Lists that handler's StreamPath values, with '-' for NULL, so any write to its greetings
    // shows up as a changed string.
    auto othersFiles = [&] {
        return f.site.scalar("SELECT group_concat(coalesce(StreamPath, '-')) FROM MessagingRule WHERE ParentObjectID = ?", {other})
            .toText();
    };
    const QString othersBefore = othersFiles();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The call handler case is already on screen from SetUp; only the subscriber case has to
        // switch pages.
        if (QString(c.button) == "cmdSubscriberRecord")
            showSubscriberGreeting(0);
        auto* shown = control<SonotropeCtrl>(c.player);
        const QString file = f.site.streamFilesPath() + c.name;
        ASSERT_EQ(shown->SoundFile(), file);
        // Counts the update lines first, so mid(before) below yields only the lines this save
        // writes.
        const int before = updateLines().size();
        recordWith(
            [&](frmRecordFile& window) {
                EXPECT_EQ(window.strRecordOverFileName, file);
                // While the window is open, the player holds the placeholder copy, so the
                // greeting's file can be overwritten.
                EXPECT_EQ(shown->SoundFile(), f.programFolder.path() + "/donotdelete.wav") << "the old file is let go";
                EXPECT_EQ(window.pos(), control(c.frame)->mapToGlobal(QPoint(0, 0)));
                // The window's working file is seeded with the current greeting before anything is
                // recorded.
                EXPECT_EQ(readWavFile(tempWav()).samples, oldSound.samples) << "recording starts from the greeting";
                RecordsetCache& cache = f.state->cache;
                // Moves the shared cache to the other handler and filters its rules, as other code
                // may while the window is open. The save must still write the greeting chosen at
                // the click.
                cache.rsCallHandler.moveFirst();
                ASSERT_TRUE(cache.rsCallHandler.find("CallHandlerObjectID", other));
                cache.rsMessagingRule.setFilter("ParentObjectID", other);
                recordTake(window);
                save(window);
            },
            c.button);
        EXPECT_TRUE(f.prompts.messages.isEmpty()) << f.prompts.messages.join('|').toStdString();
        EXPECT_EQ(readWavFile(file).samples, take.samples);
        EXPECT_EQ(greetingColumn(c.owner, c.greeting, "StreamPath").toText(), c.name);
        // The save writes exactly one change-log line, for the StreamPath of the recorded
        // greeting.
        EXPECT_EQ(updateLines().mid(before), QStringList{logLine("MessagingRule", c.greeting, c.owner, "StreamPath", c.name)});
        EXPECT_EQ(shown->SoundFile(), file);
        EXPECT_EQ(shown->toolTip(), file);
        // Playing after the save shows that the player reloaded the new file and is not replaying
        // the old one.
        shown->findChild<QToolButton*>("playButton")->click();
        ASSERT_FALSE(f.audioDevices.at(c.device)->played.isEmpty());
        EXPECT_EQ(f.audioDevices.at(c.device)->played.last().samples, take.samples);
        EXPECT_TRUE(tempFiles().isEmpty());
    }
    // The other handler's greetings must be untouched even though the cache was left on them.
    EXPECT_EQ(othersFiles(), othersBefore) << "the greetings the rows were left on";
}

TEST_F(RecordCommandsTest, DiscardOrClosingTheWindowChangesNothing)
{
    // Snapshots of the rows and the log before recording, compared after each ending.
    const QString rows = f.site.tableText("MessagingRule");
    const QString log = changeLog();
    // The two ways out of the window without saving: the Discard button and a plain close.
    const std::function<void(frmRecordFile&)> endings[] = {
        [](frmRecordFile& w) { w.findChild<QPushButton*>("cmdDiscard")->click(); },
        [](frmRecordFile& w) { w.close(); },
    };
    for (const auto& end : endings) {
        recordWith([&](frmRecordFile& window) {
            recordTake(window);
            end(window);
        });
        EXPECT_TRUE(f.prompts.messages.isEmpty()) << f.prompts.messages.join('|').toStdString();
        EXPECT_EQ(f.site.tableText("MessagingRule"), rows);
        EXPECT_EQ(changeLog(), log);
        EXPECT_EQ(readWavFile(busyFile).samples, oldSound.samples);
        // After either ending the player is expected back on busyFile, not on the placeholder.
        EXPECT_EQ(player->SoundFile(), busyFile) << "bound to the old file again";
    }
}

TEST_F(RecordCommandsTest, AFailedCopyKeepsTheOldGreetingAndTheRecording)
{
    // The greeting's file cannot be replaced: a folder stands in its place.
    ASSERT_TRUE(QFile::remove(busyFile));
    // A directory at the file's path makes writing the greeting fail.
    ASSERT_TRUE(QDir().mkdir(busyFile));
    const QString rows = f.site.tableText("MessagingRule");
    const QString log = changeLog();
    recordWith([&](frmRecordFile& window) {
        recordTake(window);
        save(window);
    });
    // Exactly one prompt, naming the command, reports the failed save; rows and log stay as they
    // were.
    ASSERT_EQ(f.prompts.messages.size(), 1) << f.prompts.messages.join('|').toStdString();
    EXPECT_TRUE(f.prompts.messages[0].startsWith("Error in cmdHandlerRecord:")) << f.prompts.messages[0].toStdString();
    EXPECT_EQ(f.site.tableText("MessagingRule"), rows);
    EXPECT_EQ(changeLog(), log);
    // The take survives in the working file, so the recording is not lost.
    EXPECT_EQ(readWavFile(tempWav()).samples, take.samples) << "the recording is still there";
}

TEST_F(RecordCommandsTest, TheRecordingGoesToTheGreetingShownAtTheClick)
{
    // Standard's file name is read first, to show that it neither changes nor receives the take.
    const QString standard = greetingColumn("salesch", "Standard", "StreamPath").toText();
    recordWith([&](frmRecordFile& window) {
        recordTake(window);
        // The shown tab moves to Standard while the window is open; the save must still target
        // Busy.
        greetingTabs->setCurrentIndex(0);
        save(window);
    });
    EXPECT_TRUE(f.prompts.messages.isEmpty()) << f.prompts.messages.join('|').toStdString();
    EXPECT_EQ(readWavFile(busyFile).samples, take.samples);
    EXPECT_EQ(greetingColumn("salesch", "Busy", "StreamPath").toText(), "mr_salesch_Busy_1.wav");
    EXPECT_EQ(greetingColumn("salesch", "Standard", "StreamPath").toText(), standard);
    EXPECT_EQ(player->SoundFile(), f.site.streamFilesPath() + standard) << "the control stays on the shown greeting";
    // Passes whether Standard's file is missing or holds something other than the take.
    EXPECT_FALSE(QFile::exists(f.site.streamFilesPath() + standard)
                 && readWavFile(f.site.streamFilesPath() + standard).samples == take.samples);
}

TEST_F(RecordCommandsTest, ANotReadyControlIsAskedTenTimesPerRunThenReported)
{
    // Without a sound output device the control is not ready: loading its placeholder fails every
    // time. The device is back by the time the window closes.
    FakeAudioDevice& output = *f.audioDevices.at(0);
    // With output disabled the player cannot load its placeholder, so the first reload fails; the
    // lambda turns output back on before saving.
    output.output = false;
    recordWith([&](frmRecordFile& window) {
        output.output = true;
        recordTake(window);
        save(window);
    });
    // The failure is reported once, and the save still goes through.
    EXPECT_EQ(f.prompts.messages, QStringList{"Error in cmdHandlerRecord - Unable to reload audio in Sonotrope control"});
    EXPECT_EQ(readWavFile(busyFile).samples, take.samples);
    // Even after failed reloads, the player ends up on the greeting's file.
    EXPECT_EQ(player->SoundFile(), busyFile) << "never left on the placeholder";
}

// Asking again cannot mend a sound that cannot be loaded: the file is tried once, and why it
// failed is shown at once, as any other failure of the command is.
TEST_F(RecordCommandsTest, ASoundThatCannotBeLoadedAfterTheWindowIsReportedOnceWithItsReason)
{
    const QString alicesName = "mr_amoreno_ch_Standard_1.wav";
    setGreeting("amoreno_ch", "Standard", "StreamPath = ?", {alicesName});
    const QString feedback = idOf("InterviewHandler", "InterviewHandlerObjectID", "customerfeedback");
    // One case per command; `showIt` brings the sound on screen and returns its full path.
    const struct {
        const char* button;
        const char* player;
        std::function<QString()> showIt; // gives the file it shows
    } cases[] = {
        {"cmdHandlerRecord", "SotrHandlerGreeting", [&] { return busyFile; }},
        {"cmdSubscriberRecord", "SotrsubscriberGreeting",
         [&] {
             showSubscriberGreeting(0);
             return f.site.streamFilesPath() + alicesName;
         }},
        {"cmdInterviewerRecord", "SotrInterviewerQuestion",
         [&] {
             showObject(feedback, 5);
             auto* grid = control<QTableWidget>("gridInterviewQuestions");
             grid->setCurrentCell(0, QuestionColumn::Question);
             // The row's StreamPath is reduced to a file name and joined to the site's stream
             // folder.
             return f.site.streamFilesPath() + SharedFileSystem::GetFileName(grid->item(0, QuestionColumn::StreamPath)->text());
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        const QString file = c.showIt();
        // One sample over the longest allowed sound, so loading the file fails for its length.
        ASSERT_TRUE(writeLongSilentWav(file, kLongestSoundSamples + 1));
        const QString rows = tablesText({"MessagingRule", "InterviewQuestion"});
        const QString log = changeLog();
        // Cleared per case, so the check sees only this command's prompts.
        f.prompts.messages.clear();
        // Created inside the window, so the count covers only opens after the window is up. It is
        // optional because FileOpens cannot be copied or assigned and must be built late.
        std::optional<FileOpens> opens;
        recordWith(
            [&](frmRecordFile& window) {
                opens.emplace(file);
                window.findChild<QPushButton*>("cmdDiscard")->click();
            },
            c.button);
        // The same reason text appears in the prompt and in the player's status.
        const QString reason = "The sound is too long (more than 8 hours of telephone sound): " + file;
        EXPECT_EQ(f.prompts.messages, QStringList{QString("Error in %1:").arg(c.button) + reason});
        ASSERT_TRUE(opens);
        // A count of 1 means the file was opened once after the window closed, not retried.
        EXPECT_EQ(opens->count(), 1) << "loads of the file after the window closed";
        auto* shown = control<SonotropeCtrl>(c.player);
        EXPECT_EQ(shown->SoundFile(), file);
        // The player stays bound to the file and shows why it could not load it.
        EXPECT_EQ(shown->statusText(), reason);
        EXPECT_EQ(tablesText({"MessagingRule", "InterviewQuestion"}), rows);
        EXPECT_EQ(changeLog(), log);
    }
}

TEST_F(RecordCommandsTest, ASoundWithoutItsRowAtTheClickIsNamedAndNoWindowOpens)
{
    const QString feedback = idOf("InterviewHandler", "InterviewHandlerObjectID", "customerfeedback");
    const struct {
        const char* what;
        // `showIt` sets up a sound with no row or no file name before the click.
        std::function<void()> showIt;
        const char* button;
        QString message;
    } cases[] = {
        {"a greeting id the handler does not have",
         [this] { control<QLineEdit>("txtHandlerGreetingObjectID_2")->setText(kMissing); }, "cmdHandlerRecord",
         notFound("cmdHandlerRecord", kMissing)},
        {"a greeting id the subscriber's handler does not have",
         [this] {
             showSubscriberGreeting(1);
             control<QLineEdit>("txtSubscriberGreetingObjectID_1")->setText(kMissing);
         },
         "cmdSubscriberRecord", notFound("cmdSubscriberRecord", kMissing)},
        {"a question that names no file",
         [&] {
             // Clears the file name of the question with Alias 1, which the steps below select as
             // row 0.
             f.site.execute("UPDATE InterviewQuestion SET StreamPath = NULL WHERE ParentObjectID = ? AND Alias = 1", {feedback});
             showObject(feedback, 5);
             control<QTableWidget>("gridInterviewQuestions")->setCurrentCell(0, QuestionColumn::Question);
         },
         "cmdInterviewerRecord", "Error in cmdInterviewerRecord: the sound has no file name to record into"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Snapshots are taken after `showIt`, so only the click itself is checked.
        c.showIt();
        const QString rows = tablesText({"MessagingRule", "InterviewQuestion"});
        const QString log = changeLog();
        f.prompts.messages.clear();
        // The lambda closes any window that opens by mistake, so the loop goes on while the
        // expectation records the failure.
        EXPECT_FALSE(clickRecord(c.button, [](frmRecordFile& window) { window.close(); }));
        EXPECT_EQ(f.prompts.messages, QStringList{c.message});
        EXPECT_EQ(tablesText({"MessagingRule", "InterviewQuestion"}), rows);
        EXPECT_EQ(changeLog(), log);
    }
    // None of the failed clicks touched the Busy file.
    EXPECT_EQ(readWavFile(busyFile).samples, oldSound.samples);
}

TEST_F(RecordCommandsTest, AGreetingDeletedWhileTheWindowIsOpenGetsNothing)
{
    // Alice's Busy greeting is given a file too, for the subscriber case.
    const QString alicesFile = f.site.streamFilesPath() + "mr_amoreno_ch_Busy_1.wav";
    setGreeting("amoreno_ch", "Busy", "StreamPath = ?", {SharedFileSystem::GetFileName(alicesFile)});
    writeWavFile(alicesFile, oldSound);
    const struct {
        const char* what;
        const char* owner;
        const char* button;
        QString file;
    } cases[] = {
        {"call handler", "salesch", "cmdHandlerRecord", busyFile},
        {"subscriber", "amoreno_ch", "cmdSubscriberRecord", alicesFile},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (QString(c.button) == "cmdSubscriberRecord")
            showSubscriberGreeting(2);
        // The row's id, read before the delete, is the one the expected prompt names.
        const QString id = greetingColumn(c.owner, "Busy", "MessagingRuleObjectID").toText();
        const QString log = changeLog();
        f.prompts.messages.clear();
        recordWith(
            [&](frmRecordFile& window) {
                recordTake(window);
                // Deletes the greeting's row while the window is still open.
                exec("DELETE FROM MessagingRule WHERE MessagingRuleObjectID = ?", {}, {id});
                save(window);
            },
            c.button);
        // The save reports the missing row by the id captured at the click and writes nothing.
        EXPECT_EQ(f.prompts.messages, QStringList{notFound(c.button, id)});
        EXPECT_EQ(changeLog(), log);
        // The greeting's file still holds the old sound.
        EXPECT_EQ(readWavFile(c.file).samples, oldSound.samples);
    }
}

TEST_F(RecordCommandsTest, ANewQuestionsRecordingCreatesItsFileAndWritesNoRow)
{
    showObject(idOf("InterviewHandler", "InterviewHandlerObjectID", "customerfeedback"), 5);
    auto* grid = control<QTableWidget>("gridInterviewQuestions");
    ASSERT_GT(grid->rowCount(), 0);
    // The first question is selected, and its StreamPath cell gives the file name to record into.
    grid->setCurrentCell(0, QuestionColumn::Question);
    const QString name = grid->item(0, QuestionColumn::StreamPath)->text();
    ASSERT_FALSE(name.isEmpty());
    const QString file = f.site.streamFilesPath() + SharedFileSystem::GetFileName(name);
    // Removed, so the recording has to create the file.
    QFile::remove(file);
    const QString rows = f.site.tableText("InterviewQuestion");
    const QString log = changeLog();
    recordWith(
        [&](frmRecordFile& window) {
            // With no file, the window's working file starts out absent.
            EXPECT_FALSE(QFile::exists(window.strRecordedFilePath)) << "nothing to start from";
            recordTake(window);
            save(window);
        },
        "cmdInterviewerRecord");
    EXPECT_TRUE(f.prompts.messages.isEmpty()) << f.prompts.messages.join('|').toStdString();
    EXPECT_EQ(readWavFile(file).samples, take.samples);
    // A question's recording writes only the file: its row and the change log stay as they were.
    EXPECT_EQ(f.site.tableText("InterviewQuestion"), rows);
    EXPECT_EQ(changeLog(), log);
    EXPECT_EQ(control<SonotropeCtrl>("SotrInterviewerQuestion")->SoundFile(), file);
}

TEST_F(RecordCommandsTest, OnlyTheCallHandlersControlRecordsInPlace)
{
    // Only index 0, the call handler's control, is expected to allow recording.
    const char* const names[] = {"SotrHandlerGreeting", "SotrsubscriberGreeting", "SotrInterviewerQuestion"};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(control<SonotropeCtrl>(names[i])->recordingAllowed(), i == 0) << names[i];
}

// Another program named another file for the greeting and a search read it: a recording made in
// place goes into that file and the page now shows it, so the next recording through the button,
// which names the same file, is no conflict.
TEST_F(RecordCommandsTest, AfterARecordingInPlaceIntoAFileNamedElsewhereTheButtonsRecordingIsWritten)
{
    // A second file name for Busy, set directly in the database as another program might do.
    const QString renamed = "mr_salesch_Busy_2.wav";
    const QString file = f.site.streamFilesPath() + renamed;
    writeWavFile(file, oldSound);
    setGreeting("salesch", "Busy", "StreamPath = ?", {renamed});
    // The search reads the new name, and activate brings the page back.
    f.searchSubscribersAndCancel();
    activate();

    // A third tone, different from both the old sound and the take.
    const WavData inPlace = toneWav(400, 200, WavFormat{8000, 1, 16});
    f.audioDevices.at(0)->capture = inPlace.samples;
    // Records straight into the player's file, without the window.
    player->findChild<QToolButton*>("recordButton")->click();
    player->findChild<QToolButton*>("stopButton")->click();
    // Focus moves within the player and then to a page control before the file is checked.
    player->findChild<QToolButton*>("playButton")->setFocus(Qt::OtherFocusReason);
    control("chkHandlerGreetingEnabled_2")->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(readWavFile(file).samples, inPlace.samples);
    // The page now shows the renamed file, so the button's recording targets the same path.
    EXPECT_EQ(shown("txtHandlerGreetingStreamPath_2"), f.state->StreamFilesPath + renamed);

    const int before = updateLines().size();
    recordWith([&](frmRecordFile& window) {
        // The window names that same file, so the later save is no conflict.
        EXPECT_EQ(window.strRecordOverFileName, file);
        recordTake(window);
        save(window);
    });
    EXPECT_TRUE(f.prompts.messages.isEmpty()) << f.prompts.messages.join('|').toStdString();
    EXPECT_EQ(readWavFile(file).samples, take.samples);
    EXPECT_EQ(greetingColumn("salesch", "Busy", "StreamPath").toText(), renamed);
    // One change-log line names the renamed file, which the row keeps.
    EXPECT_EQ(updateLines().mid(before), QStringList{logLine("MessagingRule", "Busy", "salesch", "StreamPath", renamed)});
}

} // namespace
