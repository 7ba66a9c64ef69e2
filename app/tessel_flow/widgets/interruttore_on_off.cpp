/*
 * Paints a checkable button as a rounded track with a round thumb and reports a fixed 52 by 32
 * size. The on/off state is QAbstractButton's own checked flag; a paint reads it together with the
 * enabled flag, the theme and the look given at construction.
 */
#include "tessel_flow/widgets/interruttore_on_off.h"

#include "tessel_flow/theme/tessel_flow_theme.h"
#include "tessel_flow/widgets/comando_da_tastiera.h"

#include <QPainter>

namespace orv {

namespace {
constexpr int kLarghezza = 52;
constexpr int kAltezza = 32;
constexpr int kMargine = 4;
} // namespace

InterruttoreOnOff::InterruttoreOnOff(Aspetto aspetto, QWidget *parent)
    : QAbstractButton(parent)
    , m_aspetto(aspetto) {
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The focus shows as a ring around the track: the switch's own look stays.
    setColoreAnello({});
}

void InterruttoreOnOff::setColoreAnello(const QColor &colore) {
    anelloFuori(this, CornerRadii::all(kAltezza / 2.0), colore);
}

QSize InterruttoreOnOff::sizeHint() const {
    return {kLarghezza, kAltezza};
}

void InterruttoreOnOff::paintEvent(QPaintEvent *) {
    const auto theme = TesselFlowTheme::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled())
        p.setOpacity(0.38);
    const QRectF pista = QRectF(rect()).adjusted(1, 1, -1, -1);
    // Black and white are the BiancoSuNero colours for both positions; PolliceTeal replaces them
    // below.
    QColor colorePista = Qt::black;
    QColor colorePollice = Qt::white;
    if (m_aspetto == Aspetto::PolliceTeal) {
        colorePista = isChecked() ? theme->tealLightV2() : theme->grayBgV2();
        colorePollice = isChecked() ? theme->tealPrimaryV2() : theme->secondaryText();
    }
    p.setPen(Qt::NoPen);
    p.setBrush(colorePista);
    p.drawRoundedRect(pista, pista.height() / 2, pista.height() / 2);
    // At 52 by 32 the track is 50 by 30, so the thumb is 30 - 8 = 22 across; its left edge is at 1
    // + 4 = 5 when off and 51 - 4 - 22 = 25 when on.
    const qreal diametro = pista.height() - 2 * kMargine;
    const qreal x = isChecked() ? pista.right() - kMargine - diametro : pista.left() + kMargine;
    p.setBrush(colorePollice);
    p.drawEllipse(QRectF(x, pista.top() + kMargine, diametro, diametro));
}

} // namespace orv
