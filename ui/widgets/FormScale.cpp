#include "ui/widgets/FormScale.h"

#include <QLayout>
#include <QWidget>
#include <cmath>

namespace {
int Scaled(int value, double factor) { return int(std::lround(value * factor)); }
} // namespace

void ScaleWidget(QWidget *window, double x, double y) {
    if (!window || (x == 1.0 && y == 1.0))
        return;
    // Read every font before changing any: a child inherits its parent's font,
    // and must be scaled once, from its own size.
    QList<QWidget *> widgets = window->findChildren<QWidget *>();
    widgets.prepend(window);
    QList<double> sizes;
    for (QWidget *w : widgets)
        sizes << w->font().pointSizeF();
    for (qsizetype i = 0; i < widgets.size(); ++i) {
        QWidget *w = widgets[i];
        if (sizes[i] > 0) {
            QFont f = w->font();
            f.setPointSizeF(sizes[i] * y);
            w->setFont(f);
        }
        // Only our own controls placed by hand: layouts place the others, and
        // the inner parts of Qt's controls are placed by their owners.
        const bool placedByHand = w != window && w->parentWidget() && !w->parentWidget()->layout() &&
                                  !w->objectName().isEmpty() && !w->objectName().startsWith(QLatin1String("qt_"));
        if (placedByHand)
            w->setGeometry(Scaled(w->x(), x), Scaled(w->y(), y), Scaled(w->width(), x), Scaled(w->height(), y));
    }
    window->resize(Scaled(window->width(), x), Scaled(window->height(), y));
}

void TakeAppliedScale(QWidget *window) {
    ScaleWidget(window, MScaleForms::AppliedScaleX(), MScaleForms::AppliedScaleY());
}
