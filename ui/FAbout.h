#pragma once
// The about box: the program's title and version.
#include <QString>

class FAbout {
public:
    static FAbout &instance();
    // LVersion := major "." minor "." revision, each number with its
    // leading blank.
    void Form_Load();
    QString LVersion;
};
