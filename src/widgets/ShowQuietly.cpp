/*
 * Puts program-chosen values into controls inside QSignalBlocker scopes, so their change signals
 * reach no handler while the value changes. Each blocker restores the control's earlier blocked
 * state when it goes out of scope. chooseQuietly blocks a whole exclusive group, because checking
 * one option unchecks another, and that option's signal must stay quiet too.
 */
#include "widgets/ShowQuietly.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSignalBlocker>
#include <vector>

void showQuietly(QCheckBox* box, bool checked)
{
    const QSignalBlocker quiet(box);
    // setChecked() inside a mouse click leaves the state the box last reported behind;
    // setCheckState() always brings it up to date.
    box->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

void chooseQuietly(QAbstractButton* option)
{
    std::vector<QAbstractButton*> group;
    if (QButtonGroup* buttons = option->group()) {
        const QList<QAbstractButton*> all = buttons->buttons();
        group.assign(all.begin(), all.end());
    } else if (option->autoExclusive() && option->parentWidget()) {
        for (QAbstractButton* b : option->parentWidget()->findChildren<QAbstractButton*>(Qt::FindDirectChildrenOnly))
            if (b->autoExclusive())
                group.push_back(b);
    } else {
        group.push_back(option);
    }
    // reserve keeps the vector from reallocating while the blockers are added. All of them release
    // together when the function returns, after setChecked has run.
    std::vector<QSignalBlocker> quiet;
    quiet.reserve(group.size());
    for (QAbstractButton* b : group)
        quiet.emplace_back(b);
    option->setChecked(true);
}

void showQuietly(QComboBox* list, int index)
{
    const QSignalBlocker quiet(list);
    list->setCurrentIndex(index);
}

void showQuietly(QLineEdit* box, const QString& text)
{
    const QSignalBlocker quiet(box);
    box->setText(text);
}
