/*
 * Checks the web administration addresses WebAdministration builds, and that each pane link label
 * opens the address of the object the pane shows. The first test calls the address builders
 * directly. The second drives a PaneFixture on the demo site, clicks each link and reads the last
 * address the fixture's URL opener recorded.
 */
#include "pane/WebAdministration.h"

#include "fixtures/PaneFixture.h"

#include <QLabel>
#include <QTextDocumentFragment>

namespace {

TEST(WebAdministration, AddressesEscapeOnlyTheIdsBracesAndHyphens)
{
    using Page = WebAdministration::HandlerPage;
    // Mixed-case letters show that only braces and hyphens are escaped, and that letter case is
    // kept.
    const QString id = QStringLiteral("{0a1B2c3D-4e5F-6a7B-8c9D-0e1f2a3b4c5d}");
    const QString escaped = QStringLiteral("%7B0a1B2c3D%2D4e5F%2D6a7B%2D8c9D%2D0e1f2a3b4c5d%7D");
    EXPECT_EQ(WebAdministration::handlerAddress("TALVOSRV", Page::CallHandler, id),
              "HTTP://TALVOSRV/Web/SA/FrameASP/HandFrame.asp?id=%01%0703%3A" + escaped + "&NavWidth=150");
    EXPECT_EQ(WebAdministration::handlerAddress("TALVOSRV", Page::Interviewer, id),
              "HTTP://TALVOSRV/Web/SA/FrameASP/IntHFrame.asp?id=%01%0705%3A" + escaped + "&NavWidth=150");
    EXPECT_EQ(WebAdministration::handlerAddress("TALVOSRV", Page::DirectoryHandler, id),
              "HTTP://TALVOSRV/Web/SA/FrameASP/DirHFrame.asp?id=%01%0706%3A" + escaped + "&NavWidth=150");
    EXPECT_EQ(WebAdministration::subscriberAddress("TALVOSRV", "10001"),
              "HTTP://TALVOSRV/Web/SA/FrameASP/SubsFrame.asp?DirID=10001&NavWidth=150");
    // An empty subscriber id still yields the DirID parameter, with an empty value.
    EXPECT_EQ(WebAdministration::subscriberAddress("TALVOSRV", ""),
              "HTTP://TALVOSRV/Web/SA/FrameASP/SubsFrame.asp?DirID=&NavWidth=150");
}

// The demo site's window: each page's link opens the page of the object the pane shows, wherever
// its recordset stands by the time of the click (a redraw of the tree's rows moves it).
TEST(WebAdministration, EachPagesLinkOpensItsObjectsPage)
{
    PaneFixture t;
    t.start();
    RecordsetCache& cache = t.f.state->cache;
    // Mirrors the expected escaping, so ids read from the site can be compared with the addresses.
    const auto escaped = [](QString id) { return id.replace("{", "%7B").replace("}", "%7D").replace("-", "%2D"); };
    // Leaves the recordset past its last row, so a link that read the current record could not
    // yield the shown object's id.
    const auto moveAway = [](Recordset& rs) {
        rs.moveLast();
        rs.moveNext();
    };
    const auto click = [&](const char* name, const char* caption) {
        QLabel* link = t.f.control<QLabel>(name);
        EXPECT_EQ(QTextDocumentFragment::fromHtml(link->text()).toPlainText(), caption);
        // Emits the signal directly instead of clicking. The returned value is the last opened
        // address, or an empty string if nothing was opened.
        emit link->linkActivated(QStringLiteral("#"));
        return t.f.urlOpener.opened.value(t.f.urlOpener.opened.size() - 1);
    };
    const QString server = "HTTP://TALVOSRV/Web/SA/FrameASP/";

    t.show("salesch");
    cache.rsCallHandler.moveFirst();
    EXPECT_EQ(click("lblSACallHandlerJump", "Open SA web page for this call handler"),
              server + "HandFrame.asp?id=%01%0703%3A" + escaped(t.handlerId("salesch")) + "&NavWidth=150");

    const QString interviewer = t.idOf("InterviewHandler", "InterviewHandlerObjectID", "customerfeedback");
    t.showObject(interviewer, 5);
    moveAway(cache.rsInterviewHandler);
    EXPECT_EQ(click("lblSAInterviewerJump", "Open SA web page for this Interviewer"),
              server + "IntHFrame.asp?id=%01%0705%3A" + escaped(interviewer) + "&NavWidth=150");

    const QString directory = t.idOf("NameLookupHandler", "NameLookupHandlerObjectID", "companydirectory");
    t.showObject(directory, 6);
    moveAway(cache.rsNameLookupHandler);
    EXPECT_EQ(click("lblSADirectoryHandlerJump", "Open SA web page for this directory handler"),
              server + "DirHFrame.asp?id=%01%0706%3A" + escaped(directory) + "&NavWidth=150");

    t.showObject(t.ownHandlerOf("amoreno"), 1);
    // The subscriber recordset is moved to its last row, yet the page must still name amoreno's
    // DirID 10001 and leave that position unchanged.
    cache.rsSubscriber.moveLast();
    const QString elsewhere = cache.rsSubscriber.field("SubscriberObjectID").toText();
    EXPECT_EQ(click("lblSASubscriberJump", "Open SA web page for this subscriber"),
              server + "SubsFrame.asp?DirID=10001&NavWidth=150");
    EXPECT_EQ(cache.rsSubscriber.field("SubscriberObjectID").toText(), elsewhere) << "the subscribers stand where they stood";
    // Four clicks must open exactly four addresses, one each.
    EXPECT_EQ(t.f.urlOpener.opened.size(), 4);
    EXPECT_TRUE(t.f.prompts.messages.isEmpty()) << t.f.prompts.messages.join('|').toStdString();
}

} // namespace
