#pragma once
// The word/long view: the selection as 16-bit words or 32-bit longs, one per
// line, a snapshot taken when the mode is set.
#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>

class FView {
public:
    static FView &instance();

    // 0 words ("View Word"), 1 longs ("View Long"); rebuilds the list.
    void setmode(int16_t mode);
    void refreshview();
    // The selected lines, each followed by CR LF, replace the clipboard text.
    void IView_Copy2Clipboard(const QList<int> &selectedRows) const;

    int16_t Mode = 0;
    QString Caption;
    QStringList IView;   // the list's lines
};
