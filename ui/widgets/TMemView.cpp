/*
 * Paints the page of a MemView and turns Qt's key, mouse and focus events into calls on it.
 * MemView answers with its changed signal; RepaintChanges then marks the touched rectangles, and
 * paintEvent reads the page afresh to draw them. Painting and hit testing share the measures set
 * by Measure, which runs on a font change. Cell texts are copied from images that PrepareGlyphs
 * rebuilds when font, colours, blank text or pixel ratio differ. The panel ties the scroll bar and
 * segment buttons to the same MemView.
 */
#include "ui/widgets/TMemView.h"

#include "core/MMisc.h"
#include "core/MPreferences.h"

#include <QApplication>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>

namespace {
// Colour settings hold red in the low byte.
QColor FromSetting(int32_t value) { return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF); }

// Keys without an entry become Other, which keyPressEvent takes as the candidates for typed
// characters.
MemView::Key KeyOf(int qtKey) {
    using K = MemView::Key;
    switch (qtKey) {
    case Qt::Key_Shift: return K::Shift;
    case Qt::Key_Control: return K::Ctrl;
    case Qt::Key_Escape: return K::Esc;
    case Qt::Key_PageUp: return K::PageUp;
    case Qt::Key_PageDown: return K::PageDown;
    case Qt::Key_Left: return K::Left;
    case Qt::Key_Up: return K::Up;
    case Qt::Key_Right: return K::Right;
    case Qt::Key_Down: return K::Down;
    case Qt::Key_Delete: return K::Delete;
    case Qt::Key_Home: return K::Home;
    case Qt::Key_End: return K::End;
    case Qt::Key_Backspace: return K::Backspace;
    default: return K::Other;
    }
}

// What the font can show of a row's text: control codes as the full stop.
QString Drawable(QString text) {
    // Replaces one character by one, so the text keeps its length.
    for (QChar &c : text)
        if (!c.isPrint())
            c = QLatin1Char('.');
    return text;
}
} // namespace

// Keeps a reference to the view, which must therefore stay alive for as long as this widget
// handles events or paints.
TMemView::TMemView(MemView &view, QWidget *parent) : QWidget(parent), view_(view) {
    setObjectName(QStringLiteral("TMemView"));
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Qt no longer clears the background, so paintEvent has to fill the whole exposed area itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The address box and the button are placed from the font's metrics; an
    // empty layout keeps the form scaling from moving them a second time.
    setLayout(new QHBoxLayout);
    layout()->setContentsMargins(0, 0, 0, 0);

    TActPage = new QLineEdit(this);
    TActPage->setObjectName(QStringLiteral("TActPage"));
    TActPage->setFrame(false);
    TActPage->installEventFilter(this);
    BSelectWindow = new QToolButton(this);
    BSelectWindow->setObjectName(QStringLiteral("BSelectWindow"));
    BSelectWindow->setText(QStringLiteral("Page"));
    BSelectWindow->setToolTip(QStringLiteral("Select actual display"));
    // A click on the button leaves the focus where it is, so it causes neither ViewFocusLost nor
    // an address commit by itself.
    BSelectWindow->setFocusPolicy(Qt::NoFocus);

    connect(BSelectWindow, &QToolButton::clicked, &view_, &MemView::SelectWindow);
    connect(TActPage, &QLineEdit::textEdited, &view_, &MemView::AddressEdited);
    connect(&view_, &MemView::changed, this, &TMemView::RepaintChanges);
    connect(&view_, &MemView::addressTextSet, this, &TMemView::SetAddressText);
    QFont f(QStringLiteral("Courier New"));
    f.setStyleHint(QFont::TypeWriter);
    f.setFixedPitch(true);
    f.setPointSizeF(8.25);
    // Must stay after the creation of both child widgets: the font change reaches Measure through
    // changeEvent, and Measure places them.
    setFont(f); // measures
}

// Derives the columns from the width of one digit. At 7 pixels, addressX_ is 3, the hex cells
// start at 3 + 8 * 7 = 59 and each is 21 wide: half a character of indent, two digits and half a
// character of gap.
void TMemView::Measure() {
    const QFontMetrics fm(font());
    charWidth_ = fm.horizontalAdvance(QLatin1Char('0'));
    // The 4 extra pixels are split evenly, so the baseline lies 2 pixels plus the ascent below the
    // row's top.
    lineHeight_ = fm.height() + 4;
    baseline_ = (lineHeight_ - fm.height()) / 2 + fm.ascent();
    addressX_ = charWidth_ / 2;
    hexX_ = addressX_ + 8 * charWidth_;
    textX_ = hexX_ + MemView::Columns * 3 * charWidth_ + charWidth_;
    top_ = lineHeight_ + 2;
    // The address box takes the place of row 0's address, which paintEvent leaves out for that
    // reason.
    TActPage->setGeometry(RowAddressRect(0).adjusted(-2, 0, 2, 0));
    BSelectWindow->setGeometry(QRect(addressX_ - 2, 0, 7 * charWidth_ + 4, lineHeight_));
    // sizeHint is computed from these measures and the size policy is fixed, so the parent layout
    // must ask for it again.
    updateGeometry();
    update();
}

// Cells are numbered row by row; with 16 columns, cell 35 is row 2, column 3.
QRect TMemView::CellRect(int cell) const {
    const int row = cell / MemView::Columns, column = cell % MemView::Columns;
    return QRect(hexX_ + column * 3 * charWidth_, top_ + row * lineHeight_, 3 * charWidth_, lineHeight_);
}

QRect TMemView::RowTextRect(int row) const {
    return QRect(textX_, top_ + row * lineHeight_, MemView::Columns * charWidth_ + charWidth_, lineHeight_);
}

QRect TMemView::RowAddressRect(int row) const {
    return QRect(addressX_, top_ + row * lineHeight_, 7 * charWidth_, lineHeight_);
}

// The inverse of CellRect. With clamp, a point over the row texts gives the last column of its
// row.
int TMemView::CellAt(QPoint point, bool clamp) const {
    int column = (point.x() - hexX_) / (3 * charWidth_);
    int row = (point.y() - top_) / lineHeight_;
    // The left and top edges are tested on the point itself, because integer division rounds
    // towards zero: 5 pixels left of the grid, -5 / 21 is 0 and would pass for column 0.
    const bool inside = point.x() >= hexX_ && point.y() >= top_ && column < MemView::Columns && row < MemView::Rows;
    if (!inside && !clamp)
        return -1;
    column = point.x() < hexX_ ? 0 : std::min(column, MemView::Columns - 1);
    row = point.y() < top_ ? 0 : std::min(row, MemView::Rows - 1);
    return row * MemView::Columns + column;
}

QSize TMemView::sizeHint() const {
    return QSize(textX_ + (MemView::Columns + 1) * charWidth_, top_ + MemView::Rows * lineHeight_ + 2);
}

void TMemView::RepaintChanges() {
    const MemView::Changes c = view_.TakeChanges();
    // Cells and rows count alike: 40 cells and 8 rows are still updated one by one, a 49th change
    // repaints the widget as a whole.
    if (c.cells.count() + c.rows.count() > 48) {
        update();
        return;
    }
    for (int i = 0; i < MemView::Cells; ++i)
        if (c.cells.test(size_t(i)))
            update(CellRect(i));
    // A row flag covers only the address and the text; the row's cells are repainted by their own
    // flags.
    for (int row = 0; row < MemView::Rows; ++row)
        if (c.rows.test(size_t(row))) {
            update(RowAddressRect(row));
            update(RowTextRect(row));
        }
}

void TMemView::SetAddressText(const QString &text, bool selectAll) {
    // setText would move the caret and drop the selection even for equal text. It does not emit
    // textEdited, so the new text does not come back through AddressEdited.
    if (TActPage->text() != text)
        TActPage->setText(text);
    if (selectAll)
        TActPage->selectAll();
}

namespace {
// The atlas index of a cell's text: 0 to 255 for two upper-case hex digits,
// 256 for the blank character, -1 for anything else (typed text).
int PairIndex(const QString &text, const QString &blank) {
    // Lower-case digits give -1, as do characters outside Latin-1, for which toLatin1 returns 0.
    auto digit = [](QChar c) {
        const char ch = c.toLatin1();
        return ch >= '0' && ch <= '9' ? ch - '0' : ch >= 'A' && ch <= 'F' ? ch - 'A' + 10 : -1;
    };
    // "3F" gives 3 * 16 + 15 = 63. This test comes first, so a blank text that is itself two hex
    // digits is found as a number.
    if (text.size() == 2) {
        const int high = digit(text[0]), low = digit(text[1]);
        if (high >= 0 && low >= 0)
            return high * 16 + low;
    }
    // A blank text of more than two characters would not fit its atlas entry and gets -1, which
    // sends it to the clipped drawing in paintEvent.
    return text == blank && text.size() <= 2 ? 256 : -1;
}
} // namespace

// Returns at once while the key of the last build still fits. Character width and line height are
// not part of the key, as they follow from the font.
void TMemView::PrepareGlyphs(const QColor (&colours)[7]) {
    const qreal ratio = devicePixelRatioF();
    const QString &blank = MPreferences::BlankChar;
    if (glyphs_.ratio == ratio && glyphs_.font == font() && glyphs_.blank == blank &&
        std::equal(std::begin(colours), std::end(colours), std::begin(glyphs_.colours)))
        return;
    glyphs_.font = font();
    std::copy(std::begin(colours), std::end(colours), std::begin(glyphs_.colours));
    glyphs_.blank = blank;
    glyphs_.ratio = ratio;
    // Opaque entries, each on its own background: copying one is a plain copy.
    auto atlas = [&](int entries, int width, const QColor &back, const QColor &fore,
                     const std::function<QString(int)> &text) {
        // The image is sized in device pixels, while the painter works in logical ones once the
        // ratio is set: 257 entries of 21 pixels at ratio 2 make it 10794 wide.
        QImage image(QSize(entries * width, lineHeight_) * ratio, QImage::Format_RGB32);
        image.setDevicePixelRatio(ratio);
        image.fill(back);
        QPainter q(&image);
        q.setFont(font());
        q.setPen(fore);
        // A cell's text starts half a character in, as in the page.
        const int indent = width > charWidth_ ? charWidth_ / 2 : 0;
        for (int i = 0; i < entries; ++i)
            q.drawText(i * width + indent, baseline_, text(i));
        return image;
    };
    // One strip for each pair of text and background colour. Entries 0 to 255 are the byte values
    // and entry 256 the blank text, the same numbering that PairIndex returns.
    for (int fore = 0; fore < 3; ++fore)
        for (int back = 0; back < 2; ++back)
            glyphs_.cells[fore][back] = atlas(257, 3 * charWidth_, colours[3 + back], colours[fore],
                                              [&](int i) { return i < 256 ? MMisc::HexPad(i, 2) : blank; });
    glyphs_.characters = atlas(256, charWidth_, colours[6], colours[5],
                               [](int i) { return Drawable(QString(QChar::fromLatin1(char(i)))); });
}

void TMemView::paintEvent(QPaintEvent *event) {
    QPainter p(this);
    const QRect area = event->rect();
    // The order matters: a cell's foreground value indexes 0 to 2 directly, its background value
    // is added to 3, and 5 and 6 are the labels and the window.
    const QColor colours[7] = {FromSetting(MPreferences::ColorFgInvalid), FromSetting(MPreferences::ColorFgValid),
                               FromSetting(MPreferences::ColorFgMonitor), FromSetting(MPreferences::ColorBgNormal),
                               FromSetting(MPreferences::ColorBgMarked), palette().windowText().color(),
                               palette().window().color()};
    const QColor &labels = colours[5];
    p.fillRect(area, colours[6]);
    // The address box has no frame of its own (it would not fit the row).
    p.setPen(palette().mid().color());
    p.drawRect(TActPage->geometry().adjusted(-1, -1, 0, 0));
    // Has to come before the drawing helpers, which read the ratio and the images it leaves in
    // glyphs_.
    PrepareGlyphs(colours);
    const MemView::PageImage &page = view_.Page();
    const QString &blank = MPreferences::BlankChar;
    const int cellWidth = 3 * charWidth_;
    const qreal ratio = glyphs_.ratio;
    // The target is in logical pixels, the source in device pixels: entry 63 of width 21 at ratio
    // 2 is copied from x = 2646, 42 pixels wide.
    auto blit = [&](const QImage &atlas, int index, int width, int x, int y) {
        p.drawImage(QPointF(x, y), atlas, QRectF(index * width * ratio, 0, width * ratio, lineHeight_ * ratio));
    };
    // The mask keeps the index at 0 to 255 where char is signed. A character outside Latin-1
    // becomes 0 and shows as the full stop of entry 0.
    auto line = [&](const QString &text, int x, int y) {
        for (qsizetype k = 0; k < text.size(); ++k)
            blit(glyphs_.characters, text[k].toLatin1() & 0xFF, charWidth_, x + int(k) * charWidth_, y);
    };

    if (area.top() < top_)
        for (int column = 0; column < MemView::Columns; ++column)
            line(MMisc::HexPad(column, 2), hexX_ + column * cellWidth + charWidth_ / 2, 0);
    for (int row = 0; row < MemView::Rows; ++row) {
        const int y = top_ + row * lineHeight_;
        // Rows outside the exposed area are skipped. bottom() is the last pixel inside the
        // rectangle, hence > here but <= for the upper edge.
        if (y > area.bottom() || y + lineHeight_ <= area.top())
            continue;
        if (row > 0 && area.intersects(RowAddressRect(row)))
            line(page.rowAddress[size_t(row)], addressX_, y);
        if (area.intersects(RowTextRect(row)))
            line(page.rowText[size_t(row)], textX_, y);
        for (int column = 0; column < MemView::Columns; ++column) {
            const int i = row * MemView::Columns + column;
            const QRect r = CellRect(i);
            if (!area.intersects(r))
                continue;
            const MemView::Cell &cell = page.cells[size_t(i)];
            const int fore = int(cell.foreground), back = int(cell.background);
            const int index = PairIndex(cell.text, blank);
            // An index means the whole cell, background included, is one image copy; other texts
            // need the slower path below.
            if (index >= 0) {
                blit(glyphs_.cells[fore][back], index, cellWidth, r.left(), y);
            } else {
                // Typed text, or a blank character longer than the cell: cut at its edge.
                p.fillRect(r, colours[3 + back]);
                p.save();
                p.setClipRect(r, Qt::IntersectClip);
                p.setPen(colours[fore]);
                p.drawText(r.left() + charWidth_ / 2, y + baseline_, cell.text);
                p.restore();
            }
        }
    }
    // Drawn after the cells, since it lies on top of one. It depends on hasFocus, which is why
    // both focus handlers repaint this cell.
    const int cursor = view_.CursorCell();
    const QRect r = CellRect(cursor);
    if (hasFocus() && area.intersects(r)) {
        const MemView::Cell &cell = page.cells[size_t(cursor)];
        const int x = r.left() + charWidth_ / 2, y = r.top();
        const int start = view_.EntrySelectionStart(), length = view_.EntrySelectionLength();
        p.save();
        p.setClipRect(r, Qt::IntersectClip);
        // With a selection, the chosen characters are drawn again in highlight colours; without
        // one, a caret one pixel wide stands before character `start`. At width 7 and start 1,
        // that is 3 + 7 = 10 pixels from the cell's left edge.
        if (length > 0) {
            const QRect selected(x + start * charWidth_, y + 1, length * charWidth_, lineHeight_ - 2);
            p.fillRect(selected, palette().highlight());
            p.setPen(palette().highlightedText().color());
            p.drawText(selected.left(), y + baseline_, cell.text.mid(start, length));
        } else {
            p.fillRect(QRect(x + start * charWidth_, y + 2, 1, lineHeight_ - 4), labels);
        }
        p.setPen(labels);
        // drawRect with a thin pen covers one pixel more than the rectangle's size, so without the
        // -1 the right and bottom lines would fall outside the clip.
        p.drawRect(r.adjusted(0, 0, -1, -1));
        p.restore();
    }
}

void TMemView::keyPressEvent(QKeyEvent *event) {
    const MemView::Key key = KeyOf(event->key());
    // A held Shift or Ctrl reaches the view as one KeyDown, matching the single KeyUp; other keys
    // do repeat.
    if (event->isAutoRepeat() && (key == MemView::Key::Shift || key == MemView::Key::Ctrl)) {
        event->accept();
        return;
    }
    view_.KeyDown(key);
    // Shift is not in the mask, as it belongs to typing capitals. KeyDown has already been called
    // with Other before the characters follow.
    const bool typed = key == MemView::Key::Other &&
                       !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    // text() may be empty or hold several characters; the carriage return of Enter is not
    // printable and is dropped.
    if (typed)
        for (QChar ch : event->text())
            if (ch.isPrint())
                view_.TypeCharacter(ch);
    event->accept();
}

void TMemView::keyReleaseEvent(QKeyEvent *event) {
    if (!event->isAutoRepeat())
        view_.KeyUp(KeyOf(event->key()));
    event->accept();
}

void TMemView::mousePressEvent(QMouseEvent *event) {
    if (event->button() != Qt::LeftButton)
        return;
    // Without clamp, a press on the headings, addresses or row texts gives -1 and starts nothing.
    const int cell = CellAt(event->position().toPoint(), false);
    if (cell >= 0)
        view_.MouseDown(cell);
}

// During a selection the point is clamped, so dragging past the edge selects up to the nearest
// cell.
void TMemView::mouseMoveEvent(QMouseEvent *event) {
    if (view_.MouseSelecting == 1)
        view_.MouseMove(CellAt(event->position().toPoint(), true));
}

void TMemView::mouseReleaseEvent(QMouseEvent *event) {
    if (event->button() != Qt::LeftButton)
        return;
    // Clamped only while selecting, so that a drag released outside the grid still gets its
    // MouseUp.
    const int cell = CellAt(event->position().toPoint(), view_.MouseSelecting == 1);
    if (cell >= 0)
        view_.MouseUp(cell);
}

// The scroll bar turns the wheel into a value change, which comes back to the view as
// SetScrollPosition.
void TMemView::wheelEvent(QWheelEvent *event) {
    if (wheelTarget)
        QApplication::sendEvent(wheelTarget, event);
}

void TMemView::focusInEvent(QFocusEvent *event) {
    QWidget::focusInEvent(event);
    update(CellRect(view_.CursorCell()));
}

// The cursor cell is asked for after ViewFocusLost, so the repaint goes to the cell where the view
// has left the cursor.
void TMemView::focusOutEvent(QFocusEvent *event) {
    QWidget::focusOutEvent(event);
    view_.ViewFocusLost();
    update(CellRect(view_.CursorCell()));
}

void TMemView::changeEvent(QEvent *event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        Measure();
}

bool TMemView::eventFilter(QObject *watched, QEvent *event) {
    if (watched != TActPage)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::FocusIn:
        // After the click that gave the focus has placed the caret.
        QTimer::singleShot(0, TActPage, &QLineEdit::selectAll);
        break;
    // Leaving the box by Tab or by a click into the grid commits the address.
    case QEvent::FocusOut: {
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        // A message box or another window taking over is no commit.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            view_.AddressCommit(TActPage->text());
        break;
    }
    case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // A true result moves the focus to the grid, which also raises the FocusOut case
            // above; on false the user stays in the box. Either way the key is consumed and does
            // not reach the line edit.
            if (view_.AddressEnter(TActPage->text()))
                setFocus(Qt::OtherFocusReason);
            return true;
        }
        break;
    }
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

// ---- Panel ------------------------------------------------------------------------

MemoryViewPanel::MemoryViewPanel(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("MemoryViewPanel"));
    grid_ = new TMemView(view_, this);
    SMemPage = new QScrollBar(Qt::Vertical, this);
    SMemPage->setObjectName(QStringLiteral("SMemPage"));
    SMemPage->setRange(0, MemView::ScrollMaximum);
    SMemPage->setSingleStep(1);
    SMemPage->setPageStep(16);
    grid_->wheelTarget = SMemPage;
    // The upper button has the up arrow and calls SegmentDown, the lower one the reverse: the
    // names follow the view's methods, not the arrows.
    BSegmentDown = new QToolButton(this);
    BSegmentDown->setObjectName(QStringLiteral("BSegmentDown"));
    BSegmentDown->setArrowType(Qt::UpArrow);
    BSegmentUp = new QToolButton(this);
    BSegmentUp->setObjectName(QStringLiteral("BSegmentUp"));
    BSegmentUp->setArrowType(Qt::DownArrow);
    // Without focus of their own, the buttons leave the grid's cursor and entry in place when
    // clicked.
    for (QToolButton *b : {BSegmentDown, BSegmentUp}) {
        b->setFocusPolicy(Qt::NoFocus);
        b->setAutoRaise(true);
    }

    auto *bar = new QVBoxLayout;
    bar->setContentsMargins(0, 0, 0, 0);
    bar->setSpacing(0);
    bar->addWidget(BSegmentDown);
    bar->addWidget(SMemPage, 1);
    bar->addWidget(BSegmentUp);
    auto *row = new QHBoxLayout;
    row->setSpacing(2);
    row->addWidget(grid_);
    row->addLayout(bar);
    row->addStretch(1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addLayout(row);
    layout->addStretch(1);

    connect(SMemPage, &QScrollBar::valueChanged, &view_, &MemView::SetScrollPosition);
    connect(&view_, &MemView::scrollPositionChanged, SMemPage, [this](int position) {
        // setValue would otherwise emit valueChanged and call SetScrollPosition from within the
        // view's own notification. The bar still redraws, as that does not depend on its signals.
        const QSignalBlocker quiet(SMemPage);
        SMemPage->setValue(position);
    });
    connect(BSegmentUp, &QToolButton::clicked, &view_, &MemView::SegmentUp);
    connect(BSegmentDown, &QToolButton::clicked, &view_, &MemView::SegmentDown);
}

// The cell is chosen before the focus moves, so that focusInEvent finds the new cursor position.
void MemoryViewPanel::FocusFirstCell() {
    view_.FocusCell(0);
    grid_->setFocus(Qt::OtherFocusReason);
}
