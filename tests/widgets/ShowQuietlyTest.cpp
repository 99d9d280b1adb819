#include "widgets/ShowQuietly.h"

#include <QCheckBox>
#include <QSignalBlocker>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <utility>

namespace {

// An editor refuses the user's first click and puts its check box back from inside that click,
// as after a refused write; the user then clicks twice more. Put back quietly, the box reports
// each of those clicks to the handler; put back the plain way, it loses the first of them.
TEST(ShowQuietlyTest, ACheckBoxPutBackFromInsideItsOwnClickReportsTheUsersNextClicks)
{
    struct Case {
        const char* way;
        std::function<void(QCheckBox*)> putBack;
        QList<int> reported; // the states the handler saw, in order
    };
    const Case cases[] = {
        {"showQuietly", [](QCheckBox* box) { showQuietly(box, false); }, {Qt::Checked, Qt::Checked, Qt::Unchecked}},
        // The box goes on remembering the state the refused click gave it, so the next click,
        // which brings it back to that state, reports nothing.
        {"a signal blocker around setChecked",
         [](QCheckBox* box) {
             const QSignalBlocker quiet(box);
             box->setChecked(false);
         },
         {Qt::Checked, Qt::Unchecked}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.way);
        QWidget window;
        auto* box = new QCheckBox(QStringLiteral("Enabled"), &window);
        // Only the indicator and the caption take a click: the box is made just their size.
        box->adjustSize();
        QList<int> reported;
        bool refuse = true;
        QObject::connect(box, &QCheckBox::stateChanged, box, [&](int state) {
            reported << state;
            if (std::exchange(refuse, false))
                c.putBack(box);
        });
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        const QPoint onTheBox = box->rect().center();

        QTest::mouseClick(box, Qt::LeftButton, {}, onTheBox);
        EXPECT_FALSE(box->isChecked()) << "put back";
        QTest::mouseClick(box, Qt::LeftButton, {}, onTheBox);
        EXPECT_TRUE(box->isChecked());
        QTest::mouseClick(box, Qt::LeftButton, {}, onTheBox);
        EXPECT_FALSE(box->isChecked());
        EXPECT_EQ(reported, c.reported);
    }
}

} // namespace
