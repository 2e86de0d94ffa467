// The dialogs' windows: typing and clicks reach the select-range and
// frontend models, the word view copies its selected lines, and a print of
// the selection lands in a PDF file of several pages.
#include "core/MMemory.h"
#include "core/MPreferences.h"
#include "core/MSelections.h"
#include "platform/widgets/QtPrinting.h"
#include "tests/support/TestSupport.h"
#include "ui/FPrint.h"
#include "ui/FSelectRange.h"
#include "ui/widgets/ReportDialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QFrame>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

class ReportDialogs : public testing_support::TamrikTest {};

TEST_F(ReportDialogs, SelectRangeTakesTypedAddressesAndABlockSize) {
    FSelectRange::instance().initialize();
    FSelectRangeDialog &d = FSelectRangeDialog::instance();
    // Open blocks until the dialog closes, so the user's steps are queued beforehand and run
    // inside its event loop. The click on BOK at the end lets Open return.
    QTimer::singleShot(0, &d, [&] {
        d.TStartAddress->selectAll();
        QTest::keyClicks(d.TStartAddress, "12x");
        // The "x" was refused: the box starts over.
        EXPECT_EQ(d.TStartAddress->text(), "000000");
        d.TStartAddress->selectAll();
        QTest::keyClicks(d.TStartAddress, "1f000");
        d.IBlocks->setCurrentRow(1);
        // Changing the current row from code does not send itemClicked, so the signal is sent by
        // hand. The end is inclusive: 0x1F000 + 256 - 1 = 0x1F0FF.
        emit d.IBlocks->itemClicked(d.IBlocks->item(1));   // 256
        EXPECT_EQ(d.TEndAddress->text(), "01F0FF");
        d.findChild<QPushButton *>("BOK")->click();
    });
    d.Open();
    // The list holds one message, so only the "x" was refused and the second entry went through.
    EXPECT_EQ(dialogs.shown, QStringList{"No 6-digit hexadecimal number!"});
    ASSERT_EQ(MSelections::SelectionList.SelectionCount, 1);
    EXPECT_EQ(MSelections::SelectionList.SelectionStart[0], 0x1F000);
    EXPECT_EQ(MSelections::SelectionList.SelectionEnd[0], 0x1F0FF);
}

TEST_F(ReportDialogs, FrontendPreviewFollowsTypingAndCancelKeepsTheSetting) {
    FFrontendSettingsDialog &d = FFrontendSettingsDialog::instance();
    QColor preview;
    QTimer::singleShot(0, &d, [&] {
        QLineEdit *valid = d.findChild<QLineEdit *>("TFGValid");
        valid->selectAll();
        QTest::keyClicks(valid, "00FF00");
        // The preview has to be read while the dialog is open and before Cancel. Pure green has
        // the same number in either byte order, so this check does not depend on that order.
        preview = d.findChild<QFrame *>("XColorPreviewFGVALID")->palette().color(QPalette::Window);
        d.findChild<QPushButton *>("BCancel")->click();
    });
    d.Open();
    EXPECT_EQ(preview, QColor(0, 255, 0));
    // Typing changes the preview alone; the stored colour is still 0 after Cancel.
    EXPECT_EQ(MPreferences::ColorFgValid, 0);
    // Opened again, the box shows the setting, and OK stores a change.
    QTimer::singleShot(0, &d, [&] {
        EXPECT_EQ(d.findChild<QLineEdit *>("TFGValid")->text(), "000000");
        EXPECT_TRUE(d.findChild<QCheckBox *>("ORefreshsfr")->isChecked());
        // The click toggles the box, so LogFile can become 1 only if it started unchecked.
        d.findChild<QCheckBox *>("OLog")->click();
        d.findChild<QPushButton *>("BOk")->click();
    });
    d.Open();
    EXPECT_EQ(MPreferences::LogFile, 1);
}

TEST_F(ReportDialogs, TheWordViewCopiesItsSelectedLines) {
    for (int32_t a = 0x100; a < 0x108; ++a) {
        // Each byte holds the low part of its own address, 00 to 07, so the copied text shows
        // which bytes went into which word.
        MMemory::PutByte(a, uint8_t(a));
        MMemory::SetDefined(a, true);
    }
    MSelections::AddSelection(0x100, 0x107);
    FViewWindow &v = FViewWindow::instance();
    v.Open(0);
    EXPECT_EQ(v.windowTitle(), "View Word");
    QAbstractItemModel *model = v.IView->model();
    v.IView->selectionModel()->select(model->index(1, 0), QItemSelectionModel::Select);
    v.IView->selectionModel()->select(model->index(3, 0), QItemSelectionModel::Select);
    QTest::keyClick(&v, Qt::Key_C, Qt::ControlModifier);
    // Words are read low byte first: 02 at 0x102 and 03 at 0x103 give 0302. Every line ends in CR
    // LF, the last one too.
    EXPECT_EQ(platform::clipboard().GetText(), "000102: 0302\r\n000106: 0706\r\n");
    // The window is a single shared instance, so it is hidden here and does not stay up for later
    // tests.
    v.hide();
}

TEST_F(ReportDialogs, APrintOfTheSelectionFillsPagesOfAPdfFile) {
    // 4 KiB as hexadecimal lines: 256 lines and more, several pages.
    for (int32_t a = 0x1000; a < 0x2000; ++a)
        MMemory::PutByte(a, uint8_t(a));
    MSelections::AddSelection(0x1000, 0x1FFF);
    // The file goes into the test's program directory, and the PDF is checked by reading it back
    // from there.
    const QString file = ProgramDir() + "/selection.pdf";
    platform::QtPrinter printer;
    QString error;
    ASSERT_TRUE(printer.Print(QString(), file, "Courier New", 12, FPrint::PrintLines(FPrint::Style::Hex), error))
        << error.toStdString();
    QFile pdf(file);
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    const QByteArray content = pdf.readAll();
    EXPECT_TRUE(content.startsWith("%PDF"));
    // 263 lines of 12 points do not fit one page; an A4 or letter page holds
    // about 50.
    const qsizetype pages = content.count("/Type /Page\n") + content.count("/Type /Page\r") +
                            content.count("/Type /Page ") + content.count("/Type /Page>");
    // At about 50 lines a page, 263 lines make 6 pages. The bounds of 5 and 7 leave room for the
    // paper size and the font's line height.
    EXPECT_GE(pages, 5) << content.left(2000).toStdString();
    EXPECT_LE(pages, 7);
    if (qEnvironmentVariableIsSet("TAMRIK_KEEP_PDF"))
        QFile::copy(file, qEnvironmentVariable("TAMRIK_KEEP_PDF"));
}

} // namespace
