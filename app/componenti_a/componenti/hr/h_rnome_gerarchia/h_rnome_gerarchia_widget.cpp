/*
 * Builds one row of a staff chart: a coloured round badge beside the person's name, with the role
 * on a second line under it. The constructor settles the three texts once and lays out both lines;
 * the class has no way to change them afterwards. Badge leaves the disc to its base class and adds
 * its own text on top at paint time.
 */
#include "componenti_a/componenti/hr/h_rnome_gerarchia/h_rnome_gerarchia_widget.h"

#include "components/accesso_menu/accesso_menu.h"
#include "components/elenco_aziende/liste_ereditate.h"
#include "components/legenda_gradi/legenda_gradi.h"
#include "components/navigazione/testo_con_stile.h"
#include "tessel_flow/theme/tessel_flow_theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace orv {
namespace {

constexpr int kBadge = 26;

// The round badge: the grade's fill, its ring, and a short text shrunk to fit.
class Badge : public PallinoGrado {
public:
    Badge(QColor riempimento, QString testo, QWidget *parent)
        : PallinoGrado(std::move(riempimento), kBadge, parent)
        , m_testo(std::move(testo)) {}

protected:
    // The base paint has to finish before the painter below opens, since a widget takes one active
    // painter at a time; the text then lands on top of the disc.
    void paintEvent(QPaintEvent *e) override {
        PallinoGrado::paintEvent(e);
        QPainter p(this);
        p.setRenderHint(QPainter::TextAntialiasing);
        QFont f = font();
        f.setPixelSize(11);
        f.setWeight(QFont::DemiBold);
        const qreal spazio = kBadge - 6;
        const qreal largo = QFontMetricsF(f).horizontalAdvance(m_testo);
        // The text has 26 - 6 = 20 pixels. One that is 30 wide at 11 px is drawn at int(11 * 20 /
        // 30) = 7 px; the floor is 5 px, so a very long text can still pass that room.
        if (largo > spazio)
            f.setPixelSize(std::max(5, int(11 * spazio / largo)));
        p.setFont(f);
        p.setPen(testoSuGrado(riempimento()));
        p.drawText(rect(), Qt::AlignCenter, m_testo);
    }

private:
    QString m_testo;
};

} // namespace

HRnomeGerarchiaWidget::HRnomeGerarchiaWidget(qint64 grado, const QString &nomeCompleto,
                                             qint64 numero, const QString &livelloGestione,
                                             QWidget *parent)
    : QWidget(parent)
    , m_nome(nomeCompleto)
    , m_badge(numero > 0 ? QString::number(numero) : inizialiNome(nomeCompleto))
    , m_ruolo(ruoloLeggibile(grado, livelloGestione)) {
    setObjectName(QStringLiteral("persona_albero"));
    const auto tema = TesselFlowTheme::of(parent);
    auto *colonna = new QVBoxLayout(this);
    colonna->setContentsMargins(0, 4, 0, 4);
    colonna->setSpacing(1);
    auto *prima = new QHBoxLayout;
    prima->setSpacing(6);
    prima->addWidget(new Badge(coloreGrado(*tema, grado), m_badge, this));
    auto *nome = testoConStile(m_nome, tema->titleSmall(), this);
    nome->setObjectName(QStringLiteral("persona_albero_nome"));
    prima->addWidget(nome, 1);
    colonna->addLayout(prima);
    auto *seconda = new QHBoxLayout;
    seconda->setSpacing(6);
    // Indents the role by the badge's width, so that it starts under the name.
    seconda->addSpacing(kBadge);
    seconda->addWidget(
        testoConStile(m_ruolo, tema->bodySmall().override({.color = tema->secondaryText()}), this),
        1);
    colonna->addLayout(seconda);
}

} // namespace orv
