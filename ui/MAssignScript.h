#pragma once
// The user-script buttons dialog's model: eight rows of name and script
// file, filled from the settings, checked and stored on OK, a row's file
// chosen through the file browse and edited in the user's editor.
#include <QString>
#include <QStringList>
#include <array>

class AssignScript {
public:
    static constexpr int Rows = 8;

    // The rows from the settings: assigned buttons show name and file, the
    // others stand empty.
    void get_preferences();
    // The chosen file goes into the row of the last search, and its name
    // without the folder replaces the row's name.
    void AssignNew(const QString &filename);
    // Remembers the row and browses for its script in the open-file dialog
    // (the folder scripts to run open in); a file chosen goes in through
    // AssignNew.
    void BSearch_Click(int row);
    // Opens the row's file in the user's editor; an empty row does nothing.
    void BEdit_Click(int row);
    // Every named file must exist (the first missing one is reported in a
    // message box and nothing is stored); then the rows become the settings
    // and the main window's buttons follow. True when stored.
    bool BOk_Click();

    // The program and arguments that edit `path`: $VISUAL, else $EDITOR
    // (each may carry options of its own), else the desktop's handler; the
    // path is always one argument of its own.
    static QStringList EditorCommand(const QString &path);

    std::array<QString, Rows> TName, TFilename;
    int SearchRow() const { return searchRow_; }

private:
    int searchRow_ = 0;
};
