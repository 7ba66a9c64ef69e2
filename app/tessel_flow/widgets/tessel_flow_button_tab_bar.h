#pragma once

#include "platform/ui/tab_controller.h"
#include "tessel_flow/theme/text_style.h"

#include <QAbstractButton>
#include <QMargins>
#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>

#include <functional>

namespace orv {

// A row of tabs drawn as buttons, bound to a tab controller. The chosen tab
// shows its fill, outline and label style, blended in over 200 ms from the
// tab left. Tabs are "tab_<i>".
class TesselFlowButtonTabBar : public QWidget {
    Q_OBJECT
public:
    struct Settings {
        QStringList tabs;
        QColor backgroundColor = QColor(0, 0, 0, 0); // fill of the chosen tab
        TextStyle labelStyle;
        QColor labelColor = QColor(0, 0, 0);
        QColor unselectedLabelColor = QColor(0x66, 0x66, 0x66);
        TextStyle unselectedLabelStyle;
        qreal borderWidth = 3;
        QColor borderColor = QColor(0, 0, 0);
        QColor unselectedBorderColor = QColor::fromRgba(0xFFFBE38B);
        QMargins labelPadding{4, 0, 4, 0};
        QMargins buttonMargin;
        qreal borderRadius = 12;
        qreal elevation = 0;
        std::function<void(int)> onTap;
    };

    TesselFlowButtonTabBar(Settings settings, ui::TabController *controller,
                           QWidget *parent = nullptr);
    ~TesselFlowButtonTabBar() override;

    // New tabs from the owner: buttons are added or dropped at the end.
    void setTabs(const QStringList &tabs);
    // Follows another controller from now on.
    void setController(ui::TabController *controller);
    ui::TabController *controller() const { return m_controller; }

    int currentIndex() const { return m_current; }
    int previousIndex() const { return m_previous; }
    // How far tab i is blended towards its chosen look (0..1).
    qreal blendOf(int index) const;
    QVariantAnimation &blendAnimation() { return m_blend; }
    QAbstractButton *tab(int index) const;
    // What tab i shows at this moment.
    TextStyle labelStyleOf(int index) const;
    QColor fillOf(int index) const;
    QColor borderColorOf(int index) const;

    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *) override;

private:
    void indexChanged(int index);
    void rebuildTabs();
    void relayout();

    Settings m_settings;
    QPointer<ui::TabController> m_controller;
    QList<QAbstractButton *> m_tabs;
    int m_current = 0;
    int m_previous = -1;
    QVariantAnimation m_blend;
};

} // namespace orv
