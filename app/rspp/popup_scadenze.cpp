#include "rspp/popup_scadenze.h"

#include "platform/core/clock.h"
#include "rspp/azioni_archivio.h"
#include "rspp/componenti_archivio.h"
#include "rspp/documenti_archivio.h"
#include "rspp/ordine_scadenze.h"
#include "rspp/popup_mattoni/popup_bricks.h"
#include "rspp/popup_mattoni/posto_popup.h"
#include "rspp/requisiti_dipendenti.h"
#include "tessel_flow/theme/tessel_flow_theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace orv {

namespace {

QFont font(const QWidget *w, qreal punti, bool grassetto) {
    QFont f = w->font();
    f.setPointSizeF(punti);
    f.setBold(grassetto);
    return f;
}

QWidget *rigaScadenza(const DocumentiRecord &d, const QString &stato,
                      const std::optional<QString> &nome, const QDate &oggi, QWidget *parent) {
    auto *riga = new RiquadroPopup(coloreStato(stato), Qt::black, 1.5, 12, parent);
    riga->setObjectName(QStringLiteral("scadenza_") + d.reference().id());
    auto *h = new QHBoxLayout(riga);
    h->setContentsMargins(10, 8, 10, 8);
    h->setSpacing(8);
    auto *testi = new QVBoxLayout();
    testi->setSpacing(2);
    QStringList parti{d.azienda()};
    if (nome)
        parti << *nome;
    parti << etichettaTipo(d.sottocategoria(), d.categoria());
    testi->addWidget(
        new TestoRidotto(d.titolo(), font(riga, 13, true), Qt::black, 1, Qt::AlignLeft, riga));
    testi->addWidget(new TestoRidotto(parti.join(QStringLiteral(" · ")), font(riga, 11, false),
                                      Qt::black, 1, Qt::AlignLeft, riga));
    h->addLayout(testi, 1);
    auto *pill = new RiquadroPopup(Qt::white, Qt::black, 1.5, RiquadroPopup::kPillola, riga);
    auto *pl = new QHBoxLayout(pill);
    pl->setContentsMargins(8, 2, 8, 2);
    auto *giorni =
        new QLabel(pillScadenza(dataSe(d.hasDataScadenza(), d.dataScadenza()), oggi), pill);
    giorni->setTextFormat(Qt::PlainText);
    giorni->setObjectName(QStringLiteral("pill_giorni"));
    giorni->setFont(font(pill, 11, true));
    pl->addWidget(giorni);
    h->addWidget(pill, 0, Qt::AlignVCenter);

    if (azioniArchivio().dettaglioDocumento) {
        riga->setCursor(Qt::PointingHandCursor);
        QPointer<QWidget> self(riga);
        riga->setAzione([self, d, nome] {
            auto dettaglio = azioniArchivio().dettaglioDocumento;
            if (self && dettaglio)
                static_cast<void>(dettaglio(self, d, nome));
        });
    }
    return riga;
}

QLabel *titoloScadenze(const QString &etichetta) {
    auto *t = new QLabel(QStringLiteral("Scadenze — ") + etichetta);
    t->setTextFormat(Qt::PlainText);
    t->setObjectName(QStringLiteral("scadenze_titolo"));
    t->setFont(font(t, 16, true));
    t->setAlignment(Qt::AlignCenter);
    t->setWordWrap(true);
    return t;
}

QWidget *colonnaScadenze(const QList<DocumentiRecord> &documenti,
                         const QHash<QString, QString> &nomi) {
    const QDate oggi = core::clock().today();
    QList<StatoScadenza> coppie;
    for (const DocumentiRecord &d : documenti) {
        const DataFacoltativa scadenza = dataSe(d.hasDataScadenza(), d.dataScadenza());
        coppie << StatoScadenza{statoDaScadenza(scadenza, oggi), scadenza};
    }
    auto *colonna = new QWidget;
    const auto tema = TesselFlowTheme::of(colonna);
    auto *cl = new QVBoxLayout(colonna);
    cl->setContentsMargins(0, 0, 0, 0);
    cl->setSpacing(6);
    const auto sezione = [&](const QString &nome, const QString &titolo, QColor colore,
                             const QString &stato) {
        auto *t = new QLabel(titolo, colonna);
        t->setTextFormat(Qt::PlainText);
        t->setObjectName(nome);
        t->setFont(font(t, 11, true));
        t->setStyleSheet(QStringLiteral("color: %1;").arg(colore.name()));
        cl->addWidget(t);
        const QList<int> indici = indiciPerStato(coppie, stato);
        if (indici.isEmpty()) {
            auto *v = new QLabel(QStringLiteral("nessuna"), colonna);
            v->setTextFormat(Qt::PlainText);
            v->setObjectName(nome + QStringLiteral("_nessuna"));
            v->setFont(font(v, 11, false));
            v->setAlignment(Qt::AlignCenter);
            v->setStyleSheet(QStringLiteral("color: %1;").arg(tema->secondaryText().name()));
            cl->addWidget(v);
        }
        for (int i : indici) {
            const DocumentiRecord &d = documenti[i];
            std::optional<QString> persona;
            if (!d.userId().isEmpty() && nomi.contains(d.userId()))
                persona = nomi.value(d.userId());
            cl->addWidget(rigaScadenza(d, stato, persona, oggi, colonna));
        }
    };
    sezione(QStringLiteral("sezione_critiche"), QStringLiteral("CRITICHE (scadute o ≤10g)"),
            QColor(0xDC, 0x26, 0x26), QStringLiteral("critico"));
    cl->addSpacing(4);
    sezione(QStringLiteral("sezione_in_scadenza"), QStringLiteral("IN SCADENZA (≤30g)"),
            QColor(0xB4, 0x53, 0x09), QStringLiteral("in_scadenza"));
    cl->addStretch();

    return scorrimentoPopup(colonna, 420);
}

} // namespace

PopupScadenze::PopupScadenze(const QList<DocumentiRecord> &documenti,
                             const QHash<QString, QString> &nomi, const QString &etichettaAmbito,
                             QWidget *parent)
    : CornicePopup({titoloScadenze(etichettaAmbito), colonnaScadenze(documenti, nomi)}, 320, false,
                   parent) {
    setObjectName(QStringLiteral("popup_scadenze"));
}

} // namespace orv
