/*
 * Stacks an icon over a centred, wrapping message and paints the white rounded box behind them
 * itself.
 */
#include "componenti_a/componenti/hr/avviso_lista_vuota/avviso_lista_vuota.h"

#include "components/navigazione/componenti_condivisi.h"
#include "components/navigazione/testo_con_stile.h"
#include "tessel_flow/theme/tessel_flow_theme.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace orv {

AvvisoListaVuota::AvvisoListaVuota(const QString &messaggio, QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("avviso_lista_vuota"));
    const auto theme = TesselFlowTheme::of(parent);
    auto *l = new QVBoxLayout(this);
    // 16 from the surroundings, 20 inside the box.
    l->setContentsMargins(36, 36, 36, 36);
    // The gap between icon and message; without it they would stand at the style's default
    // spacing.
    l->setSpacing(10);
    l->addWidget(iconaWidget(FFIcon{QStringLiteral("info_outline"), 32, theme->alertV2()}, this), 0,
                 Qt::AlignHCenter);
    auto *testo = testoConStile(messaggio, theme->bodyMedium(), this);
    testo->setObjectName(QStringLiteral("avviso_messaggio"));
    testo->setAlignment(Qt::AlignCenter);
    testo->setWordWrap(true);
    l->addWidget(testo);
}

void AvvisoListaVuota::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0xBD, 0xBD, 0xBD), 1));
    p.setBrush(Qt::white);
    // The extra half pixel puts the 1-wide pen on the middle of a pixel row, so the straight edges
    // come out sharp. A widget 100 wide gets a box from 16.5 to 83.5, which leaves about 20 up to
    // the layout's margin of 36.
    p.drawRoundedRect(QRectF(rect()).adjusted(16.5, 16.5, -16.5, -16.5), 16, 16);
}

} // namespace orv
