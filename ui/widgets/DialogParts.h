#pragma once
// What the dialog windows share beside their scaling (FormScale.h): named
// controls, the named buttons of a button box, quiet text updates.
#include "ui/widgets/FormScale.h"

#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>

// The control with its name from the form, by which tests find it.
template <class W> W *Named(W *w, const char *name) {
    w->setObjectName(QLatin1String(name));
    return w;
}

// Shows the model's text without a change signal; an unchanged text keeps
// the cursor where it is.
inline void Put(QLineEdit *box, const QString &text) {
    if (box->text() != text) {
        const QSignalBlocker quiet(box);
        box->setText(text);
    }
}

// A standard button of the box with the control's name and its text.
inline QPushButton *DialogButton(QDialogButtonBox *box, QDialogButtonBox::StandardButton which, const char *name,
                                 const char *text) {
    QPushButton *b = box->addButton(which);
    b->setObjectName(QLatin1String(name));
    b->setText(QLatin1String(text));
    return b;
}
