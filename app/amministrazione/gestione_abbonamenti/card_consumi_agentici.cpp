/*
 * Draws the usage card of one year: calls and cost by month, with each month's companies below it,
 * then totals and breakdowns. All the work is in the constructor, which leaves early for a failed
 * or still loading state, so a change of state or data needs a new card. The counting, ordering
 * and formatting come from the functions of consumi_agentici, and riga gives every table line the
 * same columns. Amounts arrive in dollars and are turned into euros only when formatted.
 */
#include "amministrazione/gestione_abbonamenti/card_consumi_agentici.h"

#include "amministrazione/pezzi_gestore.h"
#include "components/navigazione/stato_query.h"
#include "tessel_flow/theme/tessel_flow_theme.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

namespace orv {

namespace {

// The line is owned by the parent widget; the caller just places it in the layout.
QFrame *divisore(QWidget *parent) {
    auto *linea = new QFrame(parent);
    linea->setFrameShape(QFrame::HLine);
    linea->setStyleSheet(QStringLiteral("color: #E0DED8;"));
    return linea;
}

} // namespace

CardConsumiAgentici::CardConsumiAgentici(int anno, Stato stato, const QList<ConsumoMese> &tutti,
                                         QWidget *parent)
    : RiquadroNav(parent) {
    setObjectName(QStringLiteral("card_consumi"));
    const auto tema = TesselFlowTheme::of(parent);
    riempimento = tema->whiteBgV2();
    raggi = CornerRadii::all(12);
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(14, 14, 14, 14);
    col->setSpacing(0);
    const QString a = QString::number(anno);

    auto *titolo = new QHBoxLayout();
    titolo->setSpacing(8);
    titolo->addWidget(
        iconaWidget(FFIcon{QStringLiteral("auto_awesome"), 22, tema->tealPrimaryV2()}, this));
    titolo->addWidget(testoGestore(QStringLiteral("Consumo Sibe e uso agentico ") + a,
                                   tema->titleMedium().override({.fontWeight = 700}), this,
                                   QStringLiteral("titolo_consumi")),
                      1);
    col->addLayout(titolo);
    col->addSpacing(4);
    // The rate is taken from the constant used for the amounts, so the note and the figures cannot
    // drift apart. The decimal point becomes a comma: a rate of 0.9 would read "0,90".
    const QString cambio =
        QString::number(kCambioEuro, 'f', 2).replace(QLatin1Char('.'), QLatin1Char(','));
    col->addWidget(notaGestore(
        QStringLiteral("Costo delle chiamate a Claude a listino Anthropic, convertito in euro "
                       "(cambio fisso 1 $ = ") +
            cambio + QStringLiteral(" €), IVA esclusa. Un mese senza righe non ha avuto chiamate."),
        this));
    col->addSpacing(8);

    // Leaves before the table header, so a failure shows neither an empty table nor a total of
    // zero that could pass for a year without usage.
    if (stato == Stato::Fallito) {
        col->addWidget(testoGestore(QStringLiteral("Consumi non disponibili: riapri la pagina"),
                                    tema->bodyMedium().override({.color = tema->redErrorV2()}),
                                    this, QStringLiteral("consumi_non_disponibili")));
        return;
    }
    // The header is an ordinary row, which keeps its titles over the fixed-width columns below.
    col->addWidget(
        riga(QStringLiteral("mese"), QStringLiteral("chiamate"), QStringLiteral("costo"), true));
    col->addWidget(divisore(this));
    // Checked after the header and the divider are in place: while loading, the table frame is
    // already visible and the indicator stands where the rows will be.
    if (stato == Stato::Caricamento) {
        auto *attesa = new QWidget(this);
        attesa->setObjectName(QStringLiteral("consumi_in_caricamento"));
        auto *r = new QHBoxLayout(attesa);
        r->setContentsMargins(0, 8, 0, 8);
        auto *giro = new AttesaStandard(attesa);
        giro->setFixedSize(24, 24);
        r->addWidget(giro, 0, Qt::AlignCenter);
        col->addWidget(attesa);
        return;
    }

    // The list received may hold other years too; the months, the total and the company breakdown
    // below use this filtered copy.
    QList<ConsumoMese> mesi;
    for (const ConsumoMese &m : tutti) {
        if (m.anno == anno)
            mesi << m;
    }
    // Sorted here because the order of the documents read is not fixed. The sort is stable, so two
    // entries for the same month keep the order they came in.
    std::stable_sort(mesi.begin(), mesi.end(),
                     [](const ConsumoMese &x, const ConsumoMese &y) { return x.mese < y.mese; });
    for (const ConsumoMese &m : mesi) {
        col->addWidget(riga(nomeMese(m.mese), QString::number(m.totale.chiamate),
                            formattaUsd(m.totale.costoUsd)));
        // The companies of the month, the most expensive first, as indented secondary rows under
        // their month.
        for (const VoceConsumo &v : perAziendaMese(m)) {
            col->addWidget(riga(v.first, QString::number(v.second.chiamate),
                                formattaUsd(v.second.costoUsd), false, true));
        }
    }
    // Reached only in the ready state, so it truly means no usage. The total row still follows,
    // with 0 calls and "0 €".
    if (mesi.isEmpty()) {
        col->addWidget(notaGestore(QStringLiteral("Nessuna chiamata registrata nel ") + a +
                                       QStringLiteral("."),
                                   this, QStringLiteral("nessuna_chiamata")));
    }
    col->addWidget(divisore(this));
    // Summed from the months' own totals, not from the company rows, so the two need not agree if
    // the stored data differ.
    const Contatore totale = sommaAnno(mesi);
    col->addWidget(riga(QStringLiteral("totale ") + a, QString::number(totale.chiamate),
                        formattaUsd(totale.costoUsd), true));
    for (const VoceConsumo &v : perServizioAnno(tutti)) {
        col->addWidget(riga(etichettaServizio(v.first), QString::number(v.second.chiamate),
                            formattaUsd(v.second.costoUsd), false, true));
    }
    // Same companies as above, now added up over the months. With none, the title is left out as
    // well.
    const QList<VoceConsumo> aziende = perAziendaAnno(mesi);
    if (!aziende.isEmpty()) {
        col->addSpacing(10);
        col->addWidget(notaGestore(QStringLiteral("Per azienda, anno ") + a, this));
        for (const VoceConsumo &v : aziende) {
            col->addWidget(
                riga(v.first, QString::number(v.second.chiamate), formattaUsd(v.second.costoUsd)));
        }
    }
}

// The row belongs to the card, and the caller has to add it to the layout.
QWidget *CardConsumiAgentici::riga(const QString &etichetta, const QString &mezzo,
                                   const QString &destra, bool forte, bool secondaria) {
    const auto tema = TesselFlowTheme::of(this);
    TextStyle stile = tema->bodyMedium();
    if (forte)
        stile = stile.override({.fontWeight = 700});
    // Replaces the style instead of refining it: with both flags set, the bold weight would be
    // lost.
    if (secondaria)
        stile = tema->bodySmall().override({.color = tema->secondaryText()});
    auto *w = new QWidget(this);
    auto *r = new QHBoxLayout(w);
    // Secondary rows are indented by 16 and packed closer, which ties them to the row above.
    const int spazio = secondaria ? 1 : 3;
    r->setContentsMargins(secondaria ? 16 : 0, spazio, 0, spazio);
    r->setSpacing(0);
    QLabel *l = testoGestore(etichetta, stile, w);
    r->addWidget(l, 1);
    QLabel *m = testoGestore(mezzo, stile, w);
    // The two number columns do not wrap and have fixed widths, so they line up across rows that
    // are separate widgets; the label takes the rest.
    m->setWordWrap(false);
    m->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m->setFixedWidth(80);
    r->addWidget(m);
    QLabel *d = testoGestore(destra, stile, w);
    d->setWordWrap(false);
    d->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    d->setFixedWidth(96);
    r->addWidget(d);
    // Gives the whole row as one text, for example "marzo|12|1,50 €".
    w->setAccessibleName(etichetta + QLatin1Char('|') + mezzo + QLatin1Char('|') + destra);
    return w;
}

} // namespace orv
