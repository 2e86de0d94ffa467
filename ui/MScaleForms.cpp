/*
 * Keeps a list of forms with their load and scale callbacks and runs these over the whole list.
 * Forms enter through RegisterForm, LoadAllForms loads them in a fixed order, and ScaleForms loads
 * first and scales afterwards. The product of the factors is kept so that a form created later can
 * catch up.
 */
#include "ui/MScaleForms.h"

#include <vector>

namespace MScaleForms {
namespace {

struct Entry {
    QString name;
    std::function<void()> load;
    std::function<void(double, double)> scale;
};

// The static local is built on first use, so static objects of other source files can register
// before this file's own globals are set up.
std::vector<Entry> &registry() {
    static std::vector<Entry> forms;
    return forms;
}

std::function<void(const QString &)> loadHook;
double appliedX = 1.0, appliedY = 1.0;

} // namespace

void RegisterForm(const QString &name, std::function<void()> load, std::function<void(double, double)> scale) {
    // A name registered again gets the new callbacks but keeps its place, so no form is loaded or
    // scaled twice.
    for (Entry &e : registry())
        if (e.name == name) {
            e.load = std::move(load);
            e.scale = std::move(scale);
            return;
        }
    registry().push_back(Entry{name, std::move(load), std::move(scale)});
}

bool IsRegistered(const QString &name) {
    for (const Entry &e : registry())
        if (e.name == name)
            return true;
    return false;
}

const QStringList &FormNames() {
    static const QStringList names = {
        QStringLiteral("FAbout"),        QStringLiteral("FAssignScript"),        QStringLiteral("FBinFileLoad"),
        QStringLiteral("FBinFileSave"),  QStringLiteral("FCommandSelection"),    QStringLiteral("FComPort"),
        QStringLiteral("FConfigure"),    QStringLiteral("FDisassemble"),         QStringLiteral("FFileLoad"),
        QStringLiteral("FFileSave"),     QStringLiteral("FFlash"),               QStringLiteral("FFrontendSettings"),
        QStringLiteral("FInfo"),         QStringLiteral("FKernel"),              QStringLiteral("FKernelEdit"),
        QStringLiteral("FKernelSelectFeature"), QStringLiteral("FMemory"),       QStringLiteral("FMemoryActivate"),
        QStringLiteral("FMemoryFeature"), QStringLiteral("FMemoryRegions"),      QStringLiteral("FMessage"),
        QStringLiteral("FTamrik"),       QStringLiteral("FPrint"),               QStringLiteral("FSaveAs"),
        QStringLiteral("FSelectRange"),  QStringLiteral("FSfr"),                 QStringLiteral("FSFRChange"),
        QStringLiteral("FTerminalSettings"), QStringLiteral("FView")};
    return names;
}

void LoadAllForms() {
    // The loops below walk the registry itself, so a load callback must not register a new name:
    // push_back could move the entries under them.
    auto load = [](const Entry &e) {
        if (e.load)
            e.load();
        if (loadHook)
            loadHook(e.name);
    };
    for (const QString &name : FormNames())
        for (const Entry &e : registry())
            if (e.name == name)
                load(e);
    for (const Entry &e : registry())
        if (!FormNames().contains(e.name))
            load(e);
}

void ScaleForms(double x, double y) {
    LoadAllForms();
    for (const Entry &e : registry())
        if (e.scale)
            e.scale(x, y);
    // Multiplied in only after loading: with 2 applied and 1.5 asked for, a form first created by
    // this call takes 2 itself and gets 1.5 from its callback, 3 in all.
    appliedX *= x;
    appliedY *= y;
}

double AppliedScaleX() { return appliedX; }
double AppliedScaleY() { return appliedY; }
void SetLoadHook(std::function<void(const QString &)> hook) { loadHook = std::move(hook); }

} // namespace MScaleForms
