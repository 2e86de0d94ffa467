#pragma once
// The command browser's model: the documented commands listed by group, the
// description, usage and parameters of the selected line, and the line that
// goes into the main window's command line.
#include <QString>
#include <QStringList>

class CommandSelection {
public:
    // Refills the list from the command table: the commands of the first
    // group without a heading, every later group after a blank line, its
    // heading and a line of 58 asterisks; undocumented commands left out.
    void get_commands();
    // Selects a line and shows what the table says of it; a line that is no
    // command (heading, asterisks, blank) empties the three fields.
    void Select(int row);
    // The selected line's text, whatever it is, for the command line; the
    // command is not run. Empty when nothing is selected.
    QString Takeit() const;

    const QStringList &Lines() const { return lines_; }
    int SelectedRow() const { return row_; }
    const QString &Description() const { return description_; }
    const QString &Usage() const { return usage_; }
    // Per parameter: its name, a tab and its description.
    const QStringList &Parameters() const { return parameters_; }

private:
    void RefreshInfo();

    QStringList lines_;
    int row_ = -1;
    QString description_, usage_;
    QStringList parameters_;
};
