/*
 * Builds the addresses of the server's web administration pages for the object the pane shows and
 * opens them through the shared URL opener. The handler links take the shown id from the pane and
 * escape it into the address. The subscriber link looks up the shown subscriber in rsSubscriber
 * and uses its DirectoryID. connectTo ties a pane label's link activation to one of the four click
 * handlers.
 */
#include "pane/WebAdministration.h"

#include "data/SharedState.h"
#include "db/RecordsetPosition.h"
#include "pane/PaneOperations.h"
#include "runtime/SlotGuard.h"
#include "system/UrlOpener.h"

#include <QLabel>

namespace {

const QString kNavWidth = QStringLiteral("&NavWidth=150");
const QString kSubscriberObjectID = QStringLiteral("SubscriberObjectID");

QString escapedId(QString id)
{
    // Each brace and hyphen is percent-encoded and other characters pass unchanged; for example
    // "{A1-B2}" becomes "%7BA1%2DB2%7D".
    return id.replace(QLatin1Char('{'), QStringLiteral("%7B"))
        .replace(QLatin1Char('}'), QStringLiteral("%7D"))
        .replace(QLatin1Char('-'), QStringLiteral("%2D"));
}

} // namespace

WebAdministration::WebAdministration(SharedState& state, const PaneOperations& pane, QObject* parent)
    : QObject(parent),
      m_state(state),
      m_pane(pane)
{
}

void WebAdministration::connectTo(QLabel* label, void (WebAdministration::*handler)())
{
    // The lambda calls the chosen member handler on this object, so one connectTo serves all four
    // links; connectGuarded is given the shared prompts.
    connectGuarded(m_state.prompts, label, &QLabel::linkActivated, this, [this, handler] { (this->*handler)(); });
}

QString WebAdministration::handlerAddress(const QString& serverName, HandlerPage page, const QString& objectId)
{
    QString path;
    switch (page) {
    case HandlerPage::CallHandler:
        path = QStringLiteral("/Web/SA/FrameASP/HandFrame.asp?id=%01%0703%3A");
        break;
    case HandlerPage::Interviewer:
        path = QStringLiteral("/Web/SA/FrameASP/IntHFrame.asp?id=%01%0705%3A");
        break;
    case HandlerPage::DirectoryHandler:
        path = QStringLiteral("/Web/SA/FrameASP/DirHFrame.asp?id=%01%0706%3A");
        break;
    }
    // The server name is inserted as given; only the object id is escaped.
    return QStringLiteral("HTTP://") + serverName + path + escapedId(objectId) + kNavWidth;
}

QString WebAdministration::subscriberAddress(const QString& serverName, const QString& directoryId)
{
    return QStringLiteral("HTTP://") + serverName + QStringLiteral("/Web/SA/FrameASP/SubsFrame.asp?DirID=") + directoryId
           + kNavWidth;
}

void WebAdministration::lblSACallHandlerJump_Click()
{
    const QString id = m_pane.ShownCallHandlerID(EditorPage::CallHandler);
    m_state.environment.urlOpener.openUrl(handlerAddress(m_state.ServerName, HandlerPage::CallHandler, id));
}

void WebAdministration::lblSAInterviewerJump_Click()
{
    const QString id = m_pane.ShownInterviewHandlerID();
    m_state.environment.urlOpener.openUrl(handlerAddress(m_state.ServerName, HandlerPage::Interviewer, id));
}

void WebAdministration::lblSADirectoryHandlerJump_Click()
{
    const QString id = m_pane.ShownDirectoryHandlerID();
    m_state.environment.urlOpener.openUrl(handlerAddress(m_state.ServerName, HandlerPage::DirectoryHandler, id));
}

void WebAdministration::lblSASubscriberJump_Click()
{
    // A subscriber without a directory id opens the page with an empty one.
    QString directoryId;
    {
        Recordset& subscribers = m_state.cache.rsSubscriber;
        // back is taken before moveFirst, and the inner block ends before the URL is opened, so
        // its lifetime covers only the search.
        const RecordsetPosition back(subscribers, kSubscriberObjectID);
        subscribers.moveFirst();
        if (subscribers.find(kSubscriberObjectID, m_pane.ShownSubscriberID()))
            directoryId = subscribers.field(QStringLiteral("DirectoryID")).textOrEmpty();
    }
    m_state.environment.urlOpener.openUrl(subscriberAddress(m_state.ServerName, directoryId));
}
