#include <QApplication>

// Start-up comes with the main window; until then the program only proves
// that it builds and starts.
int main(int argc, char **argv) {
    QApplication app(argc, argv);
    return 0;
}
