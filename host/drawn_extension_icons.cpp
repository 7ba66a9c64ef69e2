/*
 * Draws the extension arrows as vector strokes and hands them out through a proxy style. Requests
 * for the two extension icons are answered here, with a new icon in the current palette's button
 * text colour each time; the others go on to the base style.
 */
#include "host/drawn_extension_icons.h"

#include <QIcon>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QPolygonF>
#include <QProxyStyle>

namespace orv::host {

namespace {

// A double chevron pointing right (horizontal bar) or down (vertical bar).
QIcon extensionIcon(Qt::Orientation orientation, const QColor &color) {
    QIcon icon;
    for (const int side : {16, 32}) {
        QPixmap pixmap(side, side);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        // Coordinates are on a 16-unit grid: at side 32 the scale is 2, so the 1.5 pen draws 3
        // pixels wide.
        p.scale(side / 16.0, side / 16.0);
        if (orientation == Qt::Vertical) {
            // Together these map (x, y) to (16 - y, x): the tip (7.5, 8) lands on (8, 7.5), below
            // its two ends at y 4, so the chevron points down.
            p.translate(16, 0);
            p.rotate(90);
        }
        QPen pen(color, 1.5);
        pen.setCapStyle(Qt::RoundCap);
        pen.setJoinStyle(Qt::RoundJoin);
        p.setPen(pen);
        for (const qreal x : {4.0, 8.5})
            p.drawPolyline(QPolygonF{{x, 4.5}, {x + 3.5, 8}, {x, 11.5}});
        // The painter must let go of the pixmap before the icon takes its copy.
        p.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

class DrawnExtensionIcons : public QProxyStyle {
public:
    QIcon standardIcon(StandardPixmap which, const QStyleOption *option,
                       const QWidget *widget) const override {
        const QColor color = QPalette().color(QPalette::ButtonText);
        if (which == SP_ToolBarHorizontalExtensionButton)
            return extensionIcon(Qt::Horizontal, color);
        if (which == SP_ToolBarVerticalExtensionButton)
            return extensionIcon(Qt::Vertical, color);
        return QProxyStyle::standardIcon(which, option, widget);
    }
};

} // namespace

QStyle *styleWithDrawnExtensionIcons() {
    // The object has no owner yet; QApplication::setStyle takes ownership of it.
    return new DrawnExtensionIcons;
}

} // namespace orv::host
