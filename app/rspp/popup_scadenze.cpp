/*
 * Shows the documents of a scope that are critical or due soon, as a popup with one section for
 * each state. colonnaScadenze computes each document's state, turns the two sections into a flat
 * list of keyed entries and hands it to a list view, whose factory builds a row widget from an
 * entry when it is needed. Entries refer to documents by index, so the model and the copied
 * document list must stay in step. A click on a document row goes out through the shared archive
 * actions.
 */
#include "rspp/popup_scadenze.h"

#include "platform/core/clock.h"
#include "platform/ui/long_list.h"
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
#include <QSet>
#include <QVBoxLayout>

namespace orv {

namespace {

// A 320 frame less its padding.
constexpr int kLarghezzaColonna = 284;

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
            // Read again at the click, as the registered action may have changed since the row was
            // built; self is null if the row is gone. The document and name are copied into the
            // closure, so they don't depend on the caller's list.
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

// One entry of the deadlines' column: a section's title, its "nessuna", or
// a document.
struct VoceScadenze {
    enum Tipo { titolo, nessuna, documento } tipo = titolo;
    QString nome;
    QString testo;
    QColor colore;
    QString stato;
    // Position in the documents' list; -1 for titles and "nessuna".
    int indice = -1;
    // The first title after the critical section stands a little apart.
    bool staccato = false;
};

QWidget *titoloSezione(const VoceScadenze &v, QWidget *parent) {
    auto *t = new QLabel(v.testo);
    t->setTextFormat(Qt::PlainText);
    t->setObjectName(v.nome);
    t->setFont(font(parent, 11, true));
    t->setStyleSheet(QStringLiteral("color: %1;").arg(v.colore.name()));
    // A title that stands apart sits in a box with 4 above it; the object name stays on the label
    // in both cases.
    if (!v.staccato) {
        t->setParent(parent);
        return t;
    }
    auto *box = new QWidget(parent);
    auto *l = new QVBoxLayout(box);
    l->setContentsMargins(0, 4, 0, 0);
    l->addWidget(t);
    return box;
}

QWidget *nessunaScadenza(const VoceScadenze &v, QWidget *parent) {
    auto *n = new QLabel(QStringLiteral("nessuna"), parent);
    n->setTextFormat(Qt::PlainText);
    n->setObjectName(v.nome);
    n->setFont(font(n, 11, false));
    n->setAlignment(Qt::AlignCenter);
    n->setStyleSheet(
        QStringLiteral("color: %1;").arg(TesselFlowTheme::of(parent)->secondaryText().name()));
    return n;
}

// The column as tall as its entries up to `massimo`, then scrolling.
class VistaScadenze : public ui::LongListView {
public:
    using ui::LongListView::LongListView;
    int altezza = 0;
    QSize sizeHint() const override { return {kLarghezzaColonna, altezza}; }
};

// A long scope may have thousands of documents due: only the entries in view
// are built.
QWidget *colonnaScadenze(const QList<DocumentiRecord> &documenti,
                         const QHash<QString, QString> &nomi) {
    // Taken once, so that states and the days shown in the pills are counted from the same day,
    // also for rows built later.
    const QDate oggi = core::clock().today();
    QList<StatoScadenza> coppie;
    for (const DocumentiRecord &d : documenti) {
        const DataFacoltativa scadenza = dataSe(d.hasDataScadenza(), d.dataScadenza());
        // One pair for each document in the same order, so an index into coppie is also an index
        // into documenti.
        coppie << StatoScadenza{statoDaScadenza(scadenza, oggi), scadenza};
    }
    QStringList chiavi;
    QList<VoceScadenze> voci;
    QSet<QString> usate;
    const auto aggiungi = [&](QString chiave, VoceScadenze v) {
        // Keys stay unique even if an id comes twice: the second scadenza_A gets the key
        // scadenza_A#2, the third scadenza_A#3. The entry's nome keeps the plain form.
        for (int n = 2; usate.contains(chiave); ++n)
            chiave = v.nome + QLatin1Char('#') + QString::number(n);
        usate.insert(chiave);
        chiavi << chiave;
        voci << std::move(v);
    };
    const auto sezione = [&](const QString &nome, const QString &titolo, QColor colore,
                             const QString &stato, bool staccato) {
        aggiungi(nome, {VoceScadenze::titolo, nome, titolo, colore, stato, -1, staccato});
        const QList<int> indici = indiciPerStato(coppie, stato);
        if (indici.isEmpty())
            aggiungi(nome + QStringLiteral("_nessuna"),
                     {VoceScadenze::nessuna, nome + QStringLiteral("_nessuna"), {}, {}, stato});
        for (int i : indici) {
            const QString id = QStringLiteral("scadenza_") + documenti[i].reference().id();
            aggiungi(id, {VoceScadenze::documento, id, {}, {}, stato, i});
        }
    };
    // Only the two states asked for here get entries; a document in another state doesn't appear.
    sezione(QStringLiteral("sezione_critiche"), QStringLiteral("CRITICHE (scadute o ≤10g)"),
            QColor(0xDC, 0x26, 0x26), QStringLiteral("critico"), false);
    sezione(QStringLiteral("sezione_in_scadenza"), QStringLiteral("IN SCADENZA (≤30g)"),
            QColor(0xB4, 0x53, 0x09), QStringLiteral("in_scadenza"), true);

    auto *vista = new VistaScadenze;
    auto *modello = new ui::KeyedListModel<VoceScadenze>(vista);
    // Runs after this function has returned too, so it holds its own copies of the lists and the
    // date. The model is a child of the view and is captured by pointer.
    const auto fabbrica = [documenti, nomi, oggi, modello](int riga, QWidget *parent) -> QWidget * {
        const VoceScadenze &v = modello->value(riga);
        if (v.tipo == VoceScadenze::titolo)
            return titoloSezione(v, parent);
        if (v.tipo == VoceScadenze::nessuna)
            return nessunaScadenza(v, parent);
        const DocumentiRecord &d = documenti[v.indice];
        std::optional<QString> persona;
        // An id missing from nomi counts as no person, so the row omits the name instead of
        // showing an empty part.
        if (!d.userId().isEmpty() && nomi.contains(d.userId()))
            persona = nomi.value(d.userId());
        return rigaScadenza(d, v.stato, persona, oggi, parent);
    };
    vista->setRowFactory(
        [fabbrica](const QModelIndex &i, QWidget *parent) { return fabbrica(i.row(), parent); });
    vista->setSpacing(6);
    vista->setFrameShape(QFrame::NoFrame);
    vista->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    vista->setAutoFillBackground(false);
    vista->viewport()->setAutoFillBackground(false);
    vista->setStyleSheet(QStringLiteral("QAbstractScrollArea { background: transparent; }"));
    // Filled before the measuring below, because the factory reads its entries from the model.
    modello->update(chiavi, voci, {});
    vista->setModel(modello);

    // As tall as the entries, measured on one of each kind: every document row
    // has the same two lines.
    QWidget prova;
    prova.setFixedWidth(kLarghezzaColonna);
    QHash<int, int> alte;
    int altezza = 0;
    // Stops once the sum passes the limit of 420; with thousands of documents the further rows
    // can't change the result.
    for (int r = 0; r < voci.size() && altezza <= 420; ++r) {
        // Each title is measured by itself, since the one set apart is taller; 10 + r keeps its
        // key clear of 1 and 2, the keys shared by the "nessuna" and document rows.
        const int tipo = voci[r].tipo == VoceScadenze::titolo ? 10 + r : voci[r].tipo;
        if (!alte.contains(tipo)) {
            QWidget *w = fabbrica(r, &prova);
            alte.insert(tipo, w->sizeHint().height());
            delete w;
        }
        // Adds the view's spacing of 6 before each row but the first: heights of 14, 50 and 18
        // give 14 + 56 + 24 = 94.
        altezza += alte.value(tipo) + (r > 0 ? 6 : 0);
    }
    vista->altezza = std::min(420, altezza);
    // Falls back to 50 when no document row was measured.
    vista->setEstimatedRowHeight(alte.value(VoceScadenze::documento, 50));
    vista->setMinimumHeight(vista->altezza);
    return vista;
}

} // namespace

// Title and column are built without a parent, and the frame's layout takes them over. The width
// is 320 and, as the frame isn't resizable, no grip appears.
PopupScadenze::PopupScadenze(const QList<DocumentiRecord> &documenti,
                             const QHash<QString, QString> &nomi, const QString &etichettaAmbito,
                             QWidget *parent)
    : CornicePopup({titoloScadenze(etichettaAmbito), colonnaScadenze(documenti, nomi)}, 320, false,
                   parent) {
    setObjectName(QStringLiteral("popup_scadenze"));
}

} // namespace orv
