/*
 * Draws the round back button and handles its clicks, and offers a helper that leaves the current
 * place for a named route. The button acts on release, not on press.
 */
#include "componenti_a/componenti/varie/back/back_widget.h"

#include "platform/ui/overlay.h"
#include "tessel_flow/router/nav.h"
#include "tessel_flow/theme/icons.h"
#include "tessel_flow/widgets/comando_da_tastiera.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

namespace orv {

BackWidget::BackWidget(QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("back_widget"));
    setFixedSize(40, 40);
    setCursor(Qt::PointingHandCursor);
    m_model = createModel<BackModel>(this);
    rendiRaggiungibile(
        this, [this] { safePop(this); }, kAnelloPillola);
}

void BackWidget::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::NoBrush);
    // Insetting by half a pixel keeps the 1-wide outline inside the 40 by 40 widget, so its edges
    // aren't clipped.
    p.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    p.drawPixmap(5, 5,
                 iconPixmap(QStringLiteral("arrow_back"), 30, Qt::black, devicePixelRatioF()));
}

void BackWidget::mousePressEvent(QMouseEvent *event) {
    // Accepting the press keeps it from the parent and makes this widget receive the matching
    // release.
    event->accept();
}

void BackWidget::mouseReleaseEvent(QMouseEvent *event) {
    event->accept();
    // Releasing outside the widget cancels the click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        safePop(this);
}

void chiudiEVai(QWidget *context, const QString &nomeRotta) {
    // The router first: closing may delete `context`.
    QPointer<AppRouter> router = AppRouter::of(context);
    if (!router)
        return;
    // The page is popped only when no overlay was closed, so one call never removes both.
    if (!ui::closeOverlay(context) && router->canPop())
        router->pop();
    // Checked again because closing can destroy the router too; the QPointer is then null.
    if (router)
        router->pushNamed(nomeRotta);
}

} // namespace orv
