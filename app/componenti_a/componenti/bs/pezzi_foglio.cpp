/*
 * Supplies the shared pieces of a sheet: panel look, close button, error line, main button and
 * progress circle, all coloured from the theme of the widget they are given. The close button ends
 * in chiudiFoglio, which closes the overlay around the widget. The error line starts hidden and is
 * then driven by mostraErrore and nascondiErrore.
 */
#include "componenti_a/componenti/bs/pezzi_foglio.h"

#include "components/navigazione/testo_con_stile.h"
#include "platform/ui/overlay.h"
#include "tessel_flow/theme/tessel_flow_theme.h"

#include <QLabel>
#include <QPainter>

#include <algorithm>

namespace orv {

void preparaPannelloFoglio(RiquadroNav *pannello, bool tuttiGliAngoli) {
    const auto theme = TesselFlowTheme::of(pannello);
    pannello->riempimento = theme->whiteBgV2();
    pannello->raggi = tuttiGliAngoli ? CornerRadii::all(16) : CornerRadii{16, 16, 0, 0};
}

QWidget *bottoneChiudiFoglio(QWidget *foglio) {
    const auto theme = TesselFlowTheme::of(foglio);
    TesselFlowIconButton::Settings s;
    s.icon = FFIcon{QStringLiteral("close"), 20, theme->grayTextV2()};
    s.borderRadius = 20;
    s.buttonSize = 40;
    s.fillColor = theme->grayBgV2();
    // The action can run after the sheet is gone, so it holds a guarded pointer and then does
    // nothing.
    QPointer<QWidget> guardia(foglio);
    auto *b = new TesselFlowIconButton(
        s,
        [guardia]() -> QCoro::Task<void> {
            if (guardia)
                chiudiFoglio(guardia);
            co_return;
        },
        foglio);
    b->setObjectName(QStringLiteral("chiudi"));
    b->setToolTip(QStringLiteral("Chiudi"));
    return b;
}

QLabel *avvisoErrore(QWidget *parent) {
    const auto theme = TesselFlowTheme::of(parent);
    QLabel *l = testoConStile(QString(),
                              theme->bodyMedium().override({.color = theme->redErrorV2()}), parent);
    l->setObjectName(QStringLiteral("avviso_errore"));
    l->setWordWrap(true);
    // An explicit hide keeps the label hidden when its parent is shown later.
    l->hide();
    return l;
}

void mostraErrore(QLabel *avviso, const QString &motivo) {
    avviso->setText(QStringLiteral("Errore: ") + motivo);
    avviso->show();
}

void nascondiErrore(QLabel *avviso) {
    avviso->clear();
    avviso->hide();
}

FFButtonWidget *bottoneFoglio(const QString &testo, AsyncAction azione, QWidget *parent,
                              qreal altezza) {
    const auto theme = TesselFlowTheme::of(parent);
    FFButtonOptions o;
    o.width = kInfiniteWidth;
    o.height = altezza;
    // An empty action decides three things together: grey fill, light text and a disabled button.
    o.color = azione ? theme->tealPrimaryV2() : theme->grayBgV2();
    o.borderRadius = CornerRadii::all(12);
    o.textStyle = theme->titleSmall().override(
        {.color = azione ? QColor(Qt::white) : theme->grayTextLightV2()});
    // The action is copied, not moved, because the next line still tests it.
    auto *b = new FFButtonWidget(testo, azione, o, {}, parent);
    b->setEnabled(bool(azione));
    return b;
}

// Null and empty values are both passed over: with an empty "motivo" and "error" set to "timeout"
// the answer is "timeout", whichever key is tried first.
QString motivoFallimento(const ResultMap &esito, bool errorePrima) {
    QStringList chiavi{QStringLiteral("motivo"), QStringLiteral("error")};
    if (errorePrima)
        std::reverse(chiavi.begin(), chiavi.end());
    for (const QString &chiave : chiavi) {
        const QVariant v = esito.value(chiave);
        if (!isNullValue(v) && !v.toString().isEmpty())
            return v.toString();
    }
    return QStringLiteral("errore sconosciuto");
}

// The last open overlay counts as the topmost; a widget outside any overlay gives false.
bool foglioInCima(const QWidget *dentro) {
    ui::ModalOverlay *mio = ui::ModalOverlay::enclosing(dentro);
    if (!mio)
        return false;
    const QList<ui::ModalOverlay *> aperti = ui::ModalOverlay::openOverlays(dentro);
    return !aperti.isEmpty() && aperti.last() == mio;
}

void chiudiFoglio(const QWidget *dentro) {
    ui::closeOverlay(dentro);
}

} // namespace orv

namespace orv {

// One turn takes a second and repeats without end; 0 and 360 degrees draw the same arc, so the
// restart does not jump.
CerchioAvanzamento::CerchioAvanzamento(int lato, QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("cerchio_avanzamento"));
    setFixedSize(lato, lato);
    m_giro.setStartValue(0);
    m_giro.setEndValue(360);
    m_giro.setDuration(1000);
    m_giro.setLoopCount(-1);
    connect(&m_giro, &QVariantAnimation::valueChanged, this, [this] { update(); });
    m_giro.start();
}

void CerchioAvanzamento::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // A tenth of the width, but at least 2: a 40 pixel circle gets a stroke of 4, a 16 pixel one
    // gets 2. The inset below keeps the stroke, which is centred on the arc, inside the widget.
    const qreal spessore = std::max(2.0, width() / 10.0);
    p.setPen(
        QPen(TesselFlowTheme::of(this)->tealPrimaryV2(), spessore, Qt::SolidLine, Qt::RoundCap));
    const QRectF r = QRectF(rect()).adjusted(spessore, spessore, -spessore, -spessore);
    // Qt counts arc angles in sixteenths of a degree, anticlockwise. The minus sign makes the arc
    // turn clockwise: at 90 the start is -1440, the bottom of the circle. The arc covers three
    // quarters of it.
    p.drawArc(r, -m_giro.currentValue().toInt() * 16, 270 * 16);
}

} // namespace orv
