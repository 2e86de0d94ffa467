/*
 * Puts Qt Widgets behind the program's platform services: message and input boxes, file dialogs,
 * clipboard and wait cursor, together with the printer from QtPrinting.h. InstallQtServices()
 * hands one long-lived object of each kind to install(), and the dialogs can be left out. A dialog
 * runs modally over the active window and returns once it is answered. Of the classes defined here
 * only the wait cursor keeps state between calls.
 */
#include "platform/widgets/QtPlatform.h"
#include "platform/widgets/QtPrinting.h"

#include "platform/Platform.h"

#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>

namespace platform {
namespace {

// Stands in wherever a caller passes an empty title or caption.
const QString programTitle = QStringLiteral("Tamrik");

class QtDialogs final : public Dialogs {
public:
    MsgResult MsgBox(const QString &text, MsgButtons buttons, MsgIcon icon, const QString &title) override {
        QMessageBox::StandardButtons std = QMessageBox::Ok;
        QMessageBox::StandardButton def = QMessageBox::Ok;
        // The chosen set limits the answers that can come back. The default button is the agreeing
        // one, Ok or Yes, so pressing Enter at once accepts.
        switch (buttons) {
        case MsgButtons::Ok: std = QMessageBox::Ok; def = QMessageBox::Ok; break;
        case MsgButtons::OkCancel: std = QMessageBox::Ok | QMessageBox::Cancel; def = QMessageBox::Ok; break;
        case MsgButtons::YesNo: std = QMessageBox::Yes | QMessageBox::No; def = QMessageBox::Yes; break;
        case MsgButtons::YesNoCancel:
            std = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
            def = QMessageBox::Yes;
            break;
        }
        QMessageBox::Icon qicon = QMessageBox::NoIcon;
        switch (icon) {
        case MsgIcon::None: break;
        case MsgIcon::Information: qicon = QMessageBox::Information; break;
        case MsgIcon::Question: qicon = QMessageBox::Question; break;
        case MsgIcon::Warning: qicon = QMessageBox::Warning; break;
        case MsgIcon::Critical: qicon = QMessageBox::Critical; break;
        }
        // activeWindow() is null when no window of the program is active; the box then opens
        // without a parent.
        QMessageBox box(qicon, title.isEmpty() ? programTitle : title, text, std, QApplication::activeWindow());
        box.setDefaultButton(def);
        switch (box.exec()) {
        case QMessageBox::Cancel: return MsgResult::Cancel;
        case QMessageBox::Yes: return MsgResult::Yes;
        case QMessageBox::No: return MsgResult::No;
        case QMessageBox::Ok: return MsgResult::Ok;
        default:
            // Closed with the window's close box: the way out that changes least.
            return buttons == MsgButtons::Ok ? MsgResult::Ok
                   : buttons == MsgButtons::YesNo ? MsgResult::No
                                                   : MsgResult::Cancel;
        }
    }

    QString InputBox(const QString &prompt, const QString &caption, const QString &defaultAnswer,
                     bool hidden) override {
        QInputDialog dialog(QApplication::activeWindow());
        dialog.setWindowTitle(caption.isEmpty() ? programTitle : caption);
        dialog.setLabelText(prompt);
        dialog.setTextValue(defaultAnswer);
        dialog.setTextEchoMode(hidden ? QLineEdit::Password : QLineEdit::Normal);
        // Cancelling gives a null string. A caller that tests only isEmpty() cannot tell it from
        // an empty answer that was accepted.
        return dialog.exec() == QDialog::Accepted ? dialog.textValue() : QString();
    }
};

class QtFileChooser final : public FileChooser {
public:
    bool OpenFile(FileChoice &choice) override { return Run(choice, QFileDialog::AcceptOpen); }
    bool SaveFile(FileChoice &choice) override { return Run(choice, QFileDialog::AcceptSave); }

private:
    // Serves both opening and saving. The choice carries the suggestions in and the result out,
    // and it is changed only when the user accepts; after a cancel it still holds what the caller
    // put there.
    static bool Run(FileChoice &choice, QFileDialog::AcceptMode mode) {
        QFileDialog dialog(QApplication::activeWindow(), choice.caption, choice.folder);
        dialog.setAcceptMode(mode);
        // Opening demands a file that exists, while saving must also accept a name that is not
        // there yet.
        dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
        // Callers ask about replacing with the system's own question.
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
        if (!choice.filters.isEmpty())
            dialog.setNameFilters(choice.filters);
        // Selecting works on the filters the dialog already has, so it has to follow
        // setNameFilters().
        if (!choice.selectedFilter.isEmpty())
            dialog.selectNameFilter(choice.selectedFilter);
        if (!choice.fileName.isEmpty())
            dialog.selectFile(choice.fileName);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return false;
        choice.fileName = dialog.selectedFiles().constFirst();
        choice.selectedFilter = dialog.selectedNameFilter();
        return true;
    }
};

class QtClipboard final : public Clipboard {
public:
    void Clear() override { QGuiApplication::clipboard()->clear(); }
    void SetText(const QString &text) override { QGuiApplication::clipboard()->setText(text); }
    QString GetText() override { return QGuiApplication::clipboard()->text(); }
};

class QtWaitCursor final : public WaitCursor {
public:
    // Nested operations each show and restore; only the outermost pair counts.
    void Show(bool busy) override {
        // Show(true) twice and Show(false) twice take depth_ through 1, 2, 1 and 0: the cursor is
        // set at the first call and restored at the last. A surplus Show(false) at depth 0 is
        // ignored, so it cannot remove an override cursor set elsewhere.
        if (busy) {
            if (depth_++ == 0)
                QApplication::setOverrideCursor(Qt::WaitCursor);
        } else if (depth_ > 0 && --depth_ == 0) {
            QApplication::restoreOverrideCursor();
        }
    }
private:
    int depth_ = 0;
};

} // namespace

// The services are function statics because install(Printer *) keeps just the pointer; they live
// until the program ends, and a second call installs the same objects again. Without dialogs,
// whatever message and file services were in place before stay in use.
void InstallQtServices(bool withDialogs) {
    static QtDialogs dialogs;
    static QtFileChooser fileChooser;
    static QtClipboard clipboard;
    static QtWaitCursor cursor;
    static QtPrinter printer;
    install(&printer);
    if (withDialogs) {
        install(&dialogs);
        install(&fileChooser);
    }
    install(&clipboard);
    install(&cursor);
}

} // namespace platform
