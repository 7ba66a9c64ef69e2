/*
 * Gives each grade its colour, derives a matching border and a readable text colour from it, and
 * lays out a legend of dots with role names. The text colour follows from contrast, computed
 * through luminanza and lineare, so it adapts to whatever colour the theme supplies. The legend
 * reads the theme once, while it is being built.
 */
#include "components/legenda_gradi/legenda_gradi.h"

#include "components/accesso_menu/accesso_menu.h"
#include "components/navigazione/flow_layout.h"
#include "components/navigazione/testo_con_stile.h"
#include "tessel_flow/theme/tessel_flow_theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

namespace orv {
namespace {

// Undoes the sRGB curve for one component from 0 to 1, since light adds up only in linear values:
// 0.5 becomes about 0.21.
double lineare(double c) {
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// The weights add up to 1, so black gives 0 and white gives 1. Alpha is ignored.
double luminanza(const QColor &c) {
    return 0.2126 * lineare(c.redF()) + 0.7152 * lineare(c.greenF()) + 0.0722 * lineare(c.blueF());
}

} // namespace

QColor coloreGrado(const TesselFlowTheme &tema, qint64 grado) {
    switch (grado) {
    case 4:
        return tema.accent3();
    case 3:
        return tema.sfondoAmministrazione();
    case 2:
        return tema.accent1();
    // Grade 1 lands here, as does any number outside 2 to 4.
    default:
        return tema.warning();
    }
}

QColor bordoGrado(const QColor &colore) {
    // Towards opaque black: each component moves 35% of the way to it.
    const auto verso = [](float da, float a) { return da + (a - da) * 0.35f; };
    return QColor::fromRgbF(verso(colore.redF(), 0.0f), verso(colore.greenF(), 0.0f),
                            verso(colore.blueF(), 0.0f), verso(colore.alphaF(), 1.0f));
}

// The lighter colour goes on top, so the order of the arguments does not matter. Equal colours
// give 1, black on white 1.05 / 0.05 = 21; the added 0.05 also avoids dividing by zero.
double _contrasto(const QColor &a, const QColor &b) {
    const double la = luminanza(a);
    const double lb = luminanza(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Pure black and white decide, but the dark answer is a softer near-black. Mid grey 0x808080 gives
// about 5.3 against black and 3.9 against white, so it gets dark text; a tie does too.
QColor testoSuGrado(const QColor &colore) {
    const double nero = _contrasto(QColor(0xFF000000u), colore);
    const double bianco = _contrasto(QColor(0xFFFFFFFFu), colore);
    return nero >= bianco ? QColor(0xFF1A1A1Au) : QColor(0xFFFFFFFFu);
}

PallinoGrado::PallinoGrado(QColor riempimento, int diametro, QWidget *parent)
    : QWidget(parent)
    , m_riempimento(std::move(riempimento)) {
    setFixedSize(diametro, diametro);
}

void PallinoGrado::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(bordoGrado(m_riempimento), 1));
    p.setBrush(m_riempimento);
    // The half pixel inset keeps the 1 pixel outline inside the widget: a 12 pixel dot draws an 11
    // pixel ellipse whose stroke reaches the edges.
    p.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
}

LegendaGradi::LegendaGradi(QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("legendaGradi"));
    const auto tema = TesselFlowTheme::of(parent);
    auto *esterno = new QVBoxLayout(this);
    esterno->setContentsMargins(0, 8, 0, 8);
    auto *contenitore = new QWidget(this);
    // Entries wrap onto further lines when the width is short. Each dot and its name share one
    // widget, so a break never separates them.
    auto *flusso = new FlowLayout(contenitore, 12, 4);
    flusso->setContentsMargins(0, 0, 0, 0);
    for (const qint64 grado : {4, 3, 2, 1}) {
        auto *voce = new QWidget(contenitore);
        auto *riga = new QHBoxLayout(voce);
        riga->setContentsMargins(0, 0, 0, 0);
        riga->setSpacing(4);
        riga->addWidget(new PallinoGrado(coloreGrado(*tema, grado), 12, voce));
        riga->addWidget(testoConStile(ruoloLeggibile(grado, QString()),
                                      tema->bodySmall().override({.color = tema->secondaryText()}),
                                      voce));
        flusso->addWidget(voce);
    }
    esterno->addWidget(contenitore);
}

} // namespace orv
