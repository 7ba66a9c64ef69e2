/*
 * Builds the absence label as a tinted box whose text, optional icon and background all derive
 * from one colour.
 */
#include "time_quadri/pillola_assenza.h"

#include "components/navigazione/componenti_condivisi.h"
#include "components/navigazione/testo_con_stile.h"
#include "tessel_flow/theme/tessel_flow_theme.h"

#include <QHBoxLayout>
#include <QLabel>

namespace orv {

QWidget *pillolaAssenza(const QString &testo, const QColor &colore, bool grassetto,
                        const FFIcon &icona, QWidget *parent) {
    auto *p = new RiquadroNav(parent);
    QColor sfondo = colore;
    sfondo.setAlphaF(0.12f);
    p->riempimento = sfondo;
    p->raggi = CornerRadii::all(10);
    auto *h = new QHBoxLayout(p);
    h->setContentsMargins(8, 3, 8, 3);
    h->setSpacing(4);
    if (!icona.isNull())
        h->addWidget(iconaWidget(FFIcon{icona.name, 14, colore}, p));
    const auto tema = TesselFlowTheme::of(parent);
    QLabel *l = testoConStile(
        testo, tema->bodySmall().override({.color = colore, .fontWeight = grassetto ? 700 : 400}),
        p);
    l->setObjectName(QStringLiteral("pillola_testo"));
    h->addWidget(l);
    // Fixed both ways, so a surrounding layout cannot stretch the pill beyond its content.
    p->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return p;
}

} // namespace orv
