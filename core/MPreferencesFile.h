#pragma once
// The preferences file ("default.ini" and any *.ini the user loads or saves):
// the settings record, the active kernel, the memory units, the
// initialisation registers and the SFR sets, in nine sections.
#include <QString>
#include <functional>
#include <optional>

namespace MPreferences {

// Sets the defaults, then applies what the file holds. A file that does not
// exist is reported and changes nothing. Values that do not fit their
// setting are refused with a "*WARNING: " line and the default kept.
void ReadPreferences(const QString &fileName);

// What a read puts in force beyond the settings themselves, called once every
// section is read: the link installs its port set-up here. Empty: nothing.
void SetPreferencesApplied(std::function<void()> apply);

// Reads the SFR table of the controller type and takes its family; false
// when the catalogue does not hold the type.
bool SelectControllerType(const QString &name);

// Writes every setting in the fixed order, replacing the file atomically.
// False (with an "*ERROR: " line) when it could not be written; the old file
// is then left as it was.
bool WritePreferences(const QString &fileName);

// The number at the start of a text: sign, digits and a decimal point up to
// the first other character; nullopt when there is no digit.
std::optional<double> LeadingNumber(const QString &text);

// The whole number between the first "(" and the next ")"; 0 when the text
// has no "(". False when the parentheses hold no number of 0 or more.
bool IndexInParentheses(const QString &text, int &index);

// "*WARNING: <file> line <n>: <what> - line ignored"
void WarnFileLine(const QString &fileName, int lineNumber, const QString &what);

} // namespace MPreferences
