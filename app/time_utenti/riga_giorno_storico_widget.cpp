/*
 * Draws the day rows of the history and the month's summary card. A row takes its wording and tone
 * from statoStoricoLeggibile and its details from dettagliGiorno, then only lays them out; the
 * summary does the same with riepilogoMese. Everything is built once in the constructors, so
 * changed data needs a new widget. The object names and the accessible name expose the parts and
 * the tone to code that looks them up.
 */
#include "time_utenti/riga_giorno_storico_widget.h"

#include "components/navigazione/flow_layout.h"
#include "components/navigazione/testo_con_stile.h"
#include "tessel_flow/theme/tessel_flow_theme.h"
#include "time_utenti/riga_giorno_storico.h"
#include "time_utenti/stato_giornata.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace orv {

namespace {

QWidget *gettone(const QString &testo, const TesselFlowTheme &tema, int peso, const QString &nome,
                 QWidget *parent) {
    auto *chip = new RiquadroNav(parent);
    chip->setObjectName(nome);
    chip->riempimento = tema.grayBgV2();
    chip->raggi = CornerRadii::all(8);
    auto *h = new QHBoxLayout(chip);
    h->setContentsMargins(8, 3, 8, 3);
    QLabel *l = testoConStile(
        testo, tema.bodySmall().override({.color = tema.grayTextV2(), .fontWeight = peso}), chip);
    // The label's name derives from the chip's, so a "riga_orario" chip holds a
    // "riga_orario_testo" label.
    l->setObjectName(nome + QStringLiteral("_testo"));
    h->addWidget(l);
    return chip;
}

QColor coloreTono(TonoStato tono, const TesselFlowTheme &tema) {
    // There is no default case, so a compiler that checks switches over enums can point out a tone
    // added later. The neutral tone breaks out to the return below, which also covers a value
    // outside the enum.
    switch (tono) {
    case TonoStato::attenzione:
        return tema.alertV2();
    case TonoStato::completo:
        return tema.greenSuccessV2();
    case TonoStato::informativo:
        return tema.tealPrimaryV2();
    case TonoStato::neutro:
        break;
    }
    return tema.grayTextLightV2();
}

// These names become the accessible name of "riga_stato", which lets the tone be read without
// comparing colours. Changing one changes what that lookup finds.
QString nomeTono(TonoStato tono) {
    switch (tono) {
    case TonoStato::attenzione:
        return QStringLiteral("attenzione");
    case TonoStato::completo:
        return QStringLiteral("completo");
    case TonoStato::informativo:
        return QStringLiteral("informativo");
    case TonoStato::neutro:
        break;
    }
    return QStringLiteral("neutro");
}

} // namespace

RigaGiornoStorico::RigaGiornoStorico(const DatiGiornoStorico &d, QWidget *parent)
    : RiquadroNav(parent)
    , m_oggi(d.oggi) {
    const auto tema = TesselFlowTheme::of(parent);
    raggi = CornerRadii::all(12);
    if (d.oggi) {
        QColor fondo = tema->tealPrimaryV2();
        // Only the fill is made faint, at 6% opacity; the border below takes the same teal at full
        // strength, so today stands out mainly by its outline.
        fondo.setAlphaF(0.06f);
        riempimento = fondo;
        bordo = tema->tealPrimaryV2();
        spessoreBordo = 1.5;
    } else {
        riempimento = tema->whiteBgV2();
        bordo = tema->grayBorderV2();
        spessoreBordo = 1;
    }
    auto *griglia = new QGridLayout(this);
    griglia->setContentsMargins(12, 10, 12, 10);
    griglia->setHorizontalSpacing(10);
    griglia->setVerticalSpacing(6);
    QLabel *data =
        testoConStile(dataCompatta(d.data), tema->bodyMedium().override({.fontWeight = 600}), this);
    data->setObjectName(QStringLiteral("riga_data"));
    // Every row has its own grid, so columns do not line up between rows by themselves. A common
    // minimum width, measured in the label's own font, makes "lun 3" and "mer 30" take the same
    // room and the second column start at the same place.
    data->setMinimumWidth(data->fontMetrics().horizontalAdvance(QStringLiteral("mer 30")) + 4);
    griglia->addWidget(data, 0, 0, Qt::AlignTop);

    auto *prima = new QWidget(this);
    auto *flusso = new FlowLayout(prima, 6);
    // The dot, the text and the accessible name below all come from this one result, so they
    // cannot disagree.
    const StatoStorico s = statoStoricoLeggibile(d.tipoAssenza, d.stato, d.timbrature);
    auto *stato = new QWidget(prima);
    stato->setObjectName(QStringLiteral("riga_stato"));
    stato->setAccessibleName(nomeTono(s.tono));
    auto *h = new QHBoxLayout(stato);
    h->setContentsMargins(0, 2, 4, 2);
    h->setSpacing(6);
    auto *punto = new RiquadroNav(stato);
    punto->setObjectName(QStringLiteral("riga_punto"));
    punto->setFixedSize(8, 8);
    punto->riempimento = coloreTono(s.tono, *tema);
    // A radius of 4 on a square of 8 makes the dot a full circle.
    punto->raggi = CornerRadii::all(4);
    h->addWidget(punto);
    // Neutral states are written in the secondary colour at normal weight; the other tones are
    // black and semi-bold, with the tone's own colour kept to the dot.
    const bool neutro = s.tono == TonoStato::neutro;
    QLabel *testo = testoConStile(
        s.testo,
        tema->bodyMedium().override({.color = neutro ? tema->secondaryText() : QColor(Qt::black),
                                     .fontWeight = neutro ? 400 : 600}),
        stato);
    testo->setObjectName(QStringLiteral("riga_stato_testo"));
    h->addWidget(testo);
    flusso->addWidget(stato);
    // Clock-ins become chips in the order they are stored; nothing is sorted here, so the caller's
    // order is what the reader sees.
    for (const QDateTime &t : d.timbrature)
        flusso->addWidget(
            gettone(oraTimbratura(t), *tema, 600, QStringLiteral("riga_orario"), prima));
    griglia->addWidget(prima, 0, 1);

    const QStringList dettagli = dettagliGiorno(d.spanAssenza, d.protocollo, d.tipoAssenza, d.ferie,
                                                d.nota, d.permessi, d.permessoAutomatico);
    // The second row is added only when there is a detail, because an empty one would still add
    // the grid's vertical spacing. It goes in column 1, under the state and not under the date.
    if (!dettagli.isEmpty()) {
        auto *seconda = new QWidget(this);
        auto *f = new FlowLayout(seconda, 6);
        for (const QString &det : dettagli)
            f->addWidget(gettone(det, *tema, 400, QStringLiteral("riga_dettaglio"), seconda));
        griglia->addWidget(seconda, 1, 1);
    }
    griglia->setColumnStretch(1, 1);
}

RiepilogoMeseStorico::RiepilogoMeseStorico(const QList<GiornoRiepilogo> &giorni, QWidget *parent)
    : RiquadroNav(parent) {
    const auto tema = TesselFlowTheme::of(parent);
    riempimento = Qt::white;
    bordo = tema->grayBorderV2();
    spessoreBordo = 1;
    raggi = CornerRadii::all(12);
    const RiepilogoMese r = riepilogoMese(giorni);
    // The order matters beyond the layout: the position becomes the number in the object name, so
    // "riepilogo_0" is the worked days and "riepilogo_3" the total hours.
    const QList<std::pair<QString, QString>> figure = {
        {QStringLiteral("Giorni lavorati"), QString::number(r.giorniLavorati)},
        {QStringLiteral("Timbrature"), QString::number(r.timbrature)},
        {QStringLiteral("Giorni di assenza"), QString::number(r.giorniAssenza)},
        {QStringLiteral("Ore totali"), r.oreTotali},
    };
    auto *riga = new QHBoxLayout(this);
    riga->setContentsMargins(16, 12, 16, 12);
    for (qsizetype i = 0; i < figure.size(); ++i) {
        auto *col = new QVBoxLayout();
        col->setSpacing(2);
        QLabel *valore =
            testoConStile(figure[i].second,
                          tema->bodyMedium().override({.fontSize = 20, .fontWeight = 600}), this);
        valore->setObjectName(QStringLiteral("riepilogo_%1").arg(i));
        col->addWidget(valore);
        col->addWidget(testoConStile(
            figure[i].first, tema->bodySmall().override({.color = tema->secondaryText()}), this));
        riga->addLayout(col);
        // Stretches go between the figures and not after the last one, so the first sits at the
        // left margin and the last at the right.
        if (i + 1 < figure.size())
            riga->addStretch();
    }
}

} // namespace orv
