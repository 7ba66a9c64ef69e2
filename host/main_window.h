#pragma once

#include <QMainWindow>

#include <memory>

class QSettings;

namespace orv::host {

// The program's one window. Its place is kept under "MainWindow" in the host's
// own settings file and restored on the next start.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    // `settings` keeps the window's place; the window takes it over.
    explicit MainWindow(std::unique_ptr<QSettings> settings, QWidget *parent = nullptr);
    ~MainWindow() override;

    // Restores the saved place, else fits the window to the screen.
    void restoreOrFit();
    void saveWindowGeometry();

    // The host's settings file (the window's place).
    static std::unique_ptr<QSettings> openSettings();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    std::unique_ptr<QSettings> m_settings;
};

} // namespace orv::host
