/*
 * Shows the program's messages and text prompts as modal Qt dialogs over the parent window that
 * QtUserPrompts holds. showMessage splits its flags word into an icon part and a button-set part,
 * runs a QMessageBox, and maps the pressed button back to an Answer. askForText runs a one-line
 * QInputDialog. Both use the application's name as the caption when the title is empty.
 */
#include "widgets/QtUserPrompts.h"

#include <QApplication>
#include <QInputDialog>
#include <QMessageBox>

int QtUserPrompts::showMessage(const QString& text, int buttons, const QString& title)
{
    const QString caption = title.isEmpty() ? QApplication::applicationName() : title;
    QMessageBox box(m_parent);
    box.setWindowTitle(caption);
    box.setText(text);
    // The icon is chosen from the bits this mask keeps. A value that matches none of the four
    // named icons shows no icon.
    const int icon = buttons & 0x70;
    box.setIcon(icon == Buttons::Critical      ? QMessageBox::Critical
                : icon == Buttons::Question    ? QMessageBox::Question
                : icon == Buttons::Exclamation ? QMessageBox::Warning
                : icon == Buttons::Information ? QMessageBox::Information
                                               : QMessageBox::NoIcon);
    // Any button set other than the three named ones gives a single OK button.
    switch (buttons & 0x7) {
    case Buttons::OKCancel:
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        break;
    case Buttons::YesNoCancel:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        break;
    case Buttons::YesNo:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        break;
    default:
        box.setStandardButtons(QMessageBox::Ok);
    }
    switch (box.exec()) {
    case QMessageBox::Ok:
        return Answer::OK;
    case QMessageBox::Yes:
        return Answer::Yes;
    case QMessageBox::No:
        return Answer::No;
    // Cancel, and any result not named above, comes back as Cancel.
    default:
        return Answer::Cancel;
    }
}

QString QtUserPrompts::askForText(const QString& prompt, const QString& title, const QString& defaultText)
{
    bool ok = false;
    const QString caption = title.isEmpty() ? QApplication::applicationName() : title;
    const QString text = QInputDialog::getText(m_parent, caption, prompt, QLineEdit::Normal, defaultText, &ok);
    // A dismissed dialog gives an empty string, whatever was typed in it.
    return ok ? text : QString();
}
