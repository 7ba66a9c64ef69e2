#pragma once

#include <QColor>
#include <QPointer>
#include <QWidget>

namespace orv::ui {

// A panel that slides over its host from the left edge (280 wide by
// default), over a dimmed barrier. A click on the barrier or Escape closes
// it, and so can the host. The drawer keeps its content while closed; it
// covers the whole host while open and hides itself when closed.
class SideDrawer : public QWidget {
    Q_OBJECT
public:
    explicit SideDrawer(QWidget *host, int panelWidth = 280);

    // Takes the content into the panel (the previous one is handed back).
    QWidget *setContent(QWidget *content);
    QWidget *content() const { return m_content; }
    QWidget *panel() const { return m_panel; }
    int panelWidth() const { return m_panelWidth; }

    bool isOpen() const { return m_open; }
    void open();
    void close();

Q_SIGNALS:
    void openChanged(bool open);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void relayout();

    QPointer<QWidget> m_host;
    QWidget *m_panel = nullptr;
    QPointer<QWidget> m_content;
    int m_panelWidth;
    bool m_open = false;
    QColor m_barrier = QColor(0, 0, 0, 0x8A);
};

} // namespace orv::ui
