#pragma once
// What the dialog windows share beside their scaling (FormScale.h): the
// named buttons of a button box.
#include "ui/widgets/FormScale.h"

#include <QDialogButtonBox>
#include <QPushButton>

// A standard button of the box with the control's name and its text.
inline QPushButton *DialogButton(QDialogButtonBox *box, QDialogButtonBox::StandardButton which, const char *name,
                                 const char *text) {
    QPushButton *b = box->addButton(which);
    b->setObjectName(QLatin1String(name));
    b->setText(QLatin1String(text));
    return b;
}
