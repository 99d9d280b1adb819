#pragma once

#include <QString>

class QAbstractButton;
class QCheckBox;
class QComboBox;
class QLineEdit;

// Puts a value the program chose (what is stored, after a refusal or a bad entry) into a control
// without running the handlers of its change signals, and keeps what the control remembers of its
// state in step with what it shows, so that the user's next change reports itself and runs its
// handler. A check box set from inside its own click would otherwise go on remembering the state
// that click gave it, and so drop the user's next click.
void showQuietly(QCheckBox* box, bool checked);
// Checks an option; the option of its group that it clears stays quiet too.
void chooseQuietly(QAbstractButton* option);
// -1 shows no entry.
void showQuietly(QComboBox* list, int index);
void showQuietly(QLineEdit* box, const QString& text);
