/*
 * Draws what a section shows while it has no data, a spinning arc or a centred sentence, and
 * chooses between them. The choice looks at the data first and at the connection state second; the
 * new widget is a child of the given parent, and the caller places it.
 */
#include "components/navigazione/stato_query.h"

#include "tessel_flow/theme/tessel_flow_theme.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace orv {

AttesaStandard::AttesaStandard(QWidget *parent, int lato, QColor colore, qreal tratto)
    : QWidget(parent)
    , m_lato(lato)
    , m_colore(colore)
    , m_tratto(tratto) {
    setObjectName(QStringLiteral("attesa_standard"));
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    setMinimumSize(lato, lato);
    // The spin is decoration: it follows the animation framework's clock.
    auto *giro = new QVariantAnimation(this);
    giro->setStartValue(0.0);
    // 360 draws the same arc as 0, so the restart of each one-second turn shows no jump.
    giro->setEndValue(360.0);
    giro->setDuration(1000);
    // -1 repeats without end; the animation is a child of this widget and ends with it.
    giro->setLoopCount(-1);
    connect(giro, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_angolo = v.toReal();
        update();
    });
    giro->start();
}

void AttesaStandard::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(m_colore, m_tratto);
    pen.setCapStyle(Qt::RoundCap);
    p.setPen(pen);
    // The circle inside its side, less the stroke's outer half.
    const qreal d = m_lato - m_tratto;
    // With side 50 and stroke 4, d is 46: in a widget 50 wide the box runs from 2 to 48 and the
    // stroke reaches 0 and 50 without being cut.
    const QRectF box(width() / 2.0 - d / 2, height() / 2.0 - d / 2, d, d);
    // Angles are in sixteenths of a degree and grow anticlockwise, so the minus sign turns the
    // three-quarter arc clockwise.
    p.drawArc(box, int(-m_angolo * 16), 270 * 16);
}

ErroreLettura::ErroreLettura(QWidget *parent, const QString &testo)
    : QWidget(parent) {
    setObjectName(QStringLiteral("errore_lettura"));
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(16, 16, 16, 16);
    auto *etichetta = new QLabel(testo, this);
    etichetta->setTextFormat(Qt::PlainText);
    etichetta->setObjectName(QStringLiteral("errore_lettura_testo"));
    const auto stile = TesselFlowTheme::of(parent)->bodyMedium();
    etichetta->setFont(stile.toFont());
    QPalette pal = etichetta->palette();
    pal.setColor(QPalette::WindowText, stile.colorOr(Qt::black));
    etichetta->setPalette(pal);
    etichetta->setAlignment(Qt::AlignCenter);
    etichetta->setWordWrap(true);
    l->addWidget(etichetta);
}

QWidget *statoQuery(StatoConnessione stato, bool haDati, QWidget *parent) {
    if (haDati)
        return nullptr;
    // The other states wait, even `attiva`: a live query that dropped its data after an error is
    // expected to deliver again.
    if (stato == StatoConnessione::conclusa)
        return new ErroreLettura(parent);
    return new AttesaStandard(parent);
}

} // namespace orv
