#pragma once
// The memory view's window side: `TMemView` paints the page of a `MemView`
// (column headings, row addresses, 256 byte cells, the rows as text) and
// passes keys and the mouse to it; `MemoryViewPanel` puts it beside its
// scroll bar `SMemPage` and the two segment buttons.
#include "ui/MemView.h"

#include <QImage>
#include <QWidget>

class QLineEdit;
class QScrollBar;
class QToolButton;

class TMemView final : public QWidget {
    Q_OBJECT
public:
    explicit TMemView(MemView &view, QWidget *parent = nullptr);

    // Geometry of the painted parts, in this widget's coordinates.
    QRect CellRect(int cell) const;
    QRect RowTextRect(int row) const;
    QRect RowAddressRect(int row) const;
    // The cell under a point; with `clamp`, the nearest cell for a point
    // outside the grid, else -1 there.
    int CellAt(QPoint point, bool clamp) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    QLineEdit *TActPage = nullptr;
    QToolButton *BSelectWindow = nullptr;
    QWidget *wheelTarget = nullptr;  // wheel turns go to the scroll bar

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The texts of the cells, rows and addresses drawn once per font and
    // colour and copied from there: a page paints without laying out text.
    struct Glyphs {
        QFont font;
        QColor colours[7];  // three fore, two back colours, labels, window
        QString blank;
        qreal ratio = 0;
        QImage cells[3][2]; // per fore and back colour: 00 .. FF, then the blank character
        QImage characters;  // the 256 characters of a row's text
    };
    void PrepareGlyphs(const QColor (&colours)[7]);
    void Measure();
    void RepaintChanges();
    void SetAddressText(const QString &text, bool selectAll);

    MemView &view_;
    int charWidth_ = 8;
    int lineHeight_ = 14;
    int addressX_ = 0, hexX_ = 0, textX_ = 0, top_ = 0, baseline_ = 0;
    Glyphs glyphs_;
};

class MemoryViewPanel final : public QWidget {
    Q_OBJECT
public:
    explicit MemoryViewPanel(QWidget *parent = nullptr);

    MemView &View() { return view_; }
    TMemView *Grid() const { return grid_; }
    // The first cell takes the focus.
    void FocusFirstCell();

    QScrollBar *SMemPage = nullptr;
    QToolButton *BSegmentUp = nullptr;
    QToolButton *BSegmentDown = nullptr;

private:
    MemView view_;
    TMemView *grid_ = nullptr;
};
