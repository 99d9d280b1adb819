/*
 * Binds the greeting recordings of a page to a sound control, and stores a recording made in
 * place. The constructor registers this object with the pane as its greeting operations, and the
 * destructor takes it off again. connectHandlerPage keeps the page's controls and hooks lost focus
 * on the handler-greetings control each time the pane reports it. A tab click calls bind, which
 * shows only the chosen tab's frame and loads the file named in that greeting's stream-path box.
 * On lost focus, commitInPlaceRecording saves the recording, finds the greeting row by its id, and
 * moves a recording left in a temporary file into the greeting's own file.
 */
#include "greetings/GreetingAudio.h"

#include "data/SharedState.h"
#include "greetings/EditorRows.h"
#include "greetings/SoundBinding.h"
#include "pane/PaneOperations.h"
#include "runtime/ErrorHandling.h"
#include "runtime/SlotGuard.h"
#include "system/SharedFileSystem.h"
#include "widgets/PendingEvents.h"
#include "widgets/ShowQuietly.h"
#include "widgets/SonotropeCtrl.h"

#include <QLineEdit>
#include <QTabWidget>

namespace {

// A control that is not ready yet is asked again this often before the commit gives up.
constexpr int kCommitRetries = 10;

// A provider failure is the only error that the retry loop in commitInPlaceRecording waits out;
// any other error is shown at once.
bool notReady(const RuntimeError& e)
{
    return e.number() == ErrorNumber::ProviderFailure;
}

// A drive path such as C:\x.wav or a rooted path such as /x.wav counts as full.
bool isFullPath(const QString& text)
{
    return text.contains(QLatin1String(":\\")) || text.startsWith(QLatin1Char('/'));
}

// The file a greeting's StreamPath names.
QString greetingFilePath(const QString& streamFilesPath, const QString& streamPath)
{
    // A relative name is joined straight on, with no separator added: with StreamFilesPath "S/"
    // and StreamPath "g1.wav" the file is "S/g1.wav", while "C:\x.wav" stays as it is.
    return isFullPath(streamPath) ? streamPath : streamFilesPath + streamPath;
}

} // namespace

GreetingAudio::GreetingAudio(SharedState& state, PaneOperations& pane)
    : m_state(state),
      m_pane(pane)
{
    m_pane.setGreetingOperations(this);
}

GreetingAudio::~GreetingAudio()
{
    m_pane.setGreetingOperations(nullptr);
}

void GreetingAudio::connectHandlerPage(const GreetingPageControls& controls)
{
    m_handlerPage = controls;
    // The pane calls this for each media control it reports, and only the handler-greetings one
    // gets the lost-focus hook.
    m_pane.addMediaControlListener([this](PaneOperations::MediaControl which, SonotropeCtrl& control) {
        if (which == PaneOperations::MediaControl::HandlerGreetings)
            connectGuarded(m_state.prompts, &control, &SonotropeCtrl::LostFocus, this, [this] { snHandlerGreetings_LostFocus(); });
    });
}

void GreetingAudio::tabHandlerGreetingInfo_Click(int)
{
    bind(m_handlerPage, m_pane.mediaControl(PaneOperations::MediaControl::HandlerGreetings),
         QStringLiteral("Error in tabHandlerGreetingInfo_Click:"));
}

void GreetingAudio::tabSubscriberGreetings_Click(int)
{
    bind(m_subscriberPage, m_pane.mediaControl(PaneOperations::MediaControl::SubscriberGreetings),
         QStringLiteral("Error in tabSubscriberGreetingInfo_Clice:"));
}

void GreetingAudio::bind(const GreetingPageControls& page, SonotropeCtrl* control, const QString& errorPrefix)
{
    // Frame visibility follows the tab even with no control; the sound steps below need a control
    // and a tab index from 0 to GreetingCount - 1.
    if (!page.tabs)
        return;
    const int shown = page.tabs->currentIndex();
    for (int i = 0; i < GreetingCount; ++i)
        page.frames[size_t(i)]->setVisible(i == shown);
    if (!control || shown < 0 || shown >= GreetingCount)
        return;

    SoundBindingSteps step(*control, m_state.prompts, errorPrefix);
    // The steps run in a fixed order: stop the old sound, bind the new file, show it as the
    // tooltip, activate the control, and then load.
    step([&] { control->StopSound(); });
    letPaintEventsRun();
    step([&] {
        // A greeting without a file binds none, not the stream-files folder.
        const QString text = page.greetings[size_t(shown)].streamPath->text();
        control->setSoundFile(text.isEmpty() ? QString()
                                             : localPathFromStored(boundSoundPath(m_state.StreamFilesPath, text), QString()));
    });
    step([&] { control->setToolTip(control->SoundFile()); });
    step([&] { control->setControlActive(-1); });
    step([&] {
        letPaintEventsRun();
        control->LoadSound();
    });
}

void GreetingAudio::snHandlerGreetings_LostFocus()
{
    SonotropeCtrl* control = m_pane.mediaControl(PaneOperations::MediaControl::HandlerGreetings);
    if (control)
        commitInPlaceRecording(*control);
    // The tab strip is switched on again whether or not anything was committed.
    if (m_handlerPage.tabs)
        m_handlerPage.tabs->setEnabled(true);
    letPaintEventsRun();
}

void GreetingAudio::commitInPlaceRecording(SonotropeCtrl& control)
{
    // A control that reports no change leaves both the row and the files as they are.
    if (control.SoundChanged() == 0)
        return;
    UserPrompts& prompts = m_state.prompts;
    const StepErrors errors(QStringLiteral("Error in tabHandlerGreetingInfo_LostFocus:"));
    auto step = [&](auto&& body) { return runStep(prompts, errors, body); };
    // Loading and stopping wait for a control that is not ready yet.
    auto patiently = [&](auto&& body) {
        // Each call tries its body up to kCommitRetries + 1 times, attempts 0 to 10, retrying only
        // a provider failure after pending events have run. The last failure, or any other runtime
        // error, is shown once, and the commit then carries on.
        for (int attempt = 0;; ++attempt) {
            try {
                body();
                return;
            } catch (const RuntimeError& e) {
                if (!notReady(e) || attempt >= kCommitRetries) {
                    prompts.msgBox(QStringLiteral("error in UpdateHandlerGreetingControl:") + e.description());
                    return;
                }
                letPaintEventsRun();
            }
        }
    };

    step([&] { control.SaveRecording(); });
    step([&] { control.StopSound(); });
    control.setInPlaceMode(-1);
    letPaintEventsRun();
    patiently([&] { control.LoadSound(); });
    patiently([&] { control.StopSound(); });
    letPaintEventsRun();

    // The greeting is the one on the shown tab. A tab index out of range ends the commit after the
    // recording was saved, before any row is touched.
    const int shown = m_handlerPage.tabs->currentIndex();
    if (shown < 0 || shown >= GreetingCount)
        return;
    QLineEdit* idBox = m_handlerPage.greetings[size_t(shown)].objectId;
    QLineEdit* pathBox = m_handlerPage.greetings[size_t(shown)].streamPath;
    const QString handler = m_pane.ShownCallHandlerID(EditorPage::CallHandler);
    Recordset& rules = m_state.cache.rsMessagingRule;
    bool found = false;
    // With no handler shown, found stays false and the missing-row message is shown.
    if (!handler.isEmpty())
        step([&] {
            // The row is found by the id kept in the tab's hidden id box, trimmed, not by its
            // position.
            EditorRows::findGreetingById(m_state.cache, handler, idBox->text().trimmed());
            found = !rules.isEOF();
        });
    if (!found) {
        prompts.msgBox(QStringLiteral("Error in snHandlerGreetings - unable to find messaging rule by objectID=") + idBox->text());
        return;
    }

    const QString temporary = control.SoundFile();
    if (!temporary.contains(QLatin1String("TWR_TEMP_"), Qt::CaseInsensitive))
        return; // the control saved into the greeting's own file

    // The recording stays in its temporary file, bound to the control, until it is safely in
    // the greeting's file.
    QString stored;
    // A row without a StreamPath raises file-not-found inside the step. A failing step returns
    // here, so the control stays bound to the temporary file and that file is not deleted.
    if (!step([&] {
            const QString streamPath = rules.field(QStringLiteral("StreamPath")).textOrEmpty();
            if (streamPath.isEmpty())
                throwError(FileErrorNumber::FileNotFound, QStringLiteral("File not found"));
            stored = greetingFilePath(m_state.StreamFilesPath, streamPath);
            m_state.fileSystem.CopyFile(temporary, localPathFromStored(stored, QString()), true);
        }))
        return;
    // Only after the copy has succeeded is the control switched over to the greeting's file.
    step([&] {
        control.setSoundFile(localPathFromStored(stored, QString()));
        // The row's file is now on show: the next write of the row is checked against it.
        rules.showStored({QStringLiteral("StreamPath")}, [&] { showQuietly(pathBox, stored); });
    });
    letPaintEventsRun();
    patiently([&] { control.LoadSound(); });
    letPaintEventsRun();
    // The temporary file is deleted last, once the control has been loaded from the greeting's own
    // file.
    step([&] { m_state.fileSystem.DeleteFile(temporary, true); });
}
