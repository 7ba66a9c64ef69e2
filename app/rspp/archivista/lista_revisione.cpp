/*
 * Shows the open proposals as a long scrolling list under a fixed header, or a notice when there
 * are none. `aggiorna` is the way in for data: it works out duplicates, the set for the
 * confirm-all button and the rows that changed, then updates the keyed model. The view asks
 * `nuovaRiga` for widgets as it needs them, and their callbacks go out through `m_azioni`. Typed
 * titles live in `m_bozze`, since a row widget can be destroyed while its proposal stays listed;
 * `rigaChiusa` then sends the text still unsent.
 */
#include "rspp/archivista/lista_revisione.h"

#include "rspp/archivista/riga_revisione.h"
#include "tessel_flow/theme/icons.h"
#include "tessel_flow/theme/tessel_flow_theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMargins>
#include <QVBoxLayout>

namespace orv {

namespace {

QLabel *testo(const QString &t, const TextStyle &stile, QColor colore, QWidget *parent) {
    auto *l = new QLabel(t, parent);
    // Plain text, so that a `<` in a string is shown as it is and not read as markup.
    l->setTextFormat(Qt::PlainText);
    l->setFont(stile.toFont());
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, colore);
    l->setPalette(pal);
    l->setWordWrap(true);
    return l;
}

// Whether a row shows the same: the lists every row shares are compared by
// identity (the page hands the same ones on until they change).
bool stessaRiga(const DatiRiga &a, const DatiRiga &b) {
    // Compares size and storage address, not items. Two lists with equal items in separate storage
    // count as different, which costs a needless row update but never misses a change. Empty lists
    // are equal whatever their address.
    const auto stessa = [](const auto &x, const auto &y) {
        return x.size() == y.size() && (x.isEmpty() || x.constData() == y.constData());
    };
    return a.proposta == b.proposta && a.inCorso == b.inCorso && a.chiedi == b.chiedi &&
           a.doppione == b.doppione && a.perimetro == b.perimetro &&
           stessa(a.categorie, b.categorie) && stessa(a.utenti, b.utenti);
}

} // namespace

ListaRevisione::ListaRevisione(AzioniListaRevisione azioni, QWidget *parent)
    : QWidget(parent)
    , m_azioni(std::move(azioni)) {
    setObjectName(QStringLiteral("lista_revisione"));
    const auto tema = TesselFlowTheme::of(this);
    auto *colonna = new QVBoxLayout(this);
    colonna->setContentsMargins(0, 0, 0, 0);
    colonna->setSpacing(0);

    m_vuota = new QWidget(this);
    auto *centro = new QVBoxLayout(m_vuota);
    centro->setContentsMargins(24, 24, 24, 24);
    centro->setSpacing(12);
    centro->addStretch(1);
    auto *stella = new QLabel(m_vuota);
    stella->setPixmap(
        iconPixmap(QStringLiteral("auto_awesome"), 48, tema->tealPrimaryV2(), devicePixelRatioF()));
    stella->setAlignment(Qt::AlignCenter);
    centro->addWidget(stella);
    QLabel *vuota = testo(QStringLiteral("Niente da rivedere.\nCarica i documenti con Sibe "
                                         "dall'Archivio documenti."),
                          tema->bodyLarge(), tema->primaryText(), m_vuota);
    vuota->setObjectName(QStringLiteral("revisione_vuota"));
    vuota->setAlignment(Qt::AlignCenter);
    centro->addWidget(vuota);
    centro->addStretch(1);
    colonna->addWidget(m_vuota, 1);

    m_piena = new QWidget(this);
    auto *piena = new QVBoxLayout(m_piena);
    piena->setContentsMargins(0, 0, 0, 0);
    piena->setSpacing(0);
    // The header stays above the scrolling rows.
    auto *sopra = new QVBoxLayout();
    sopra->setContentsMargins(16, 16, 16, 10);
    sopra->setSpacing(10);
    piena->addLayout(sopra);
    auto *testata = new QHBoxLayout();
    testata->setSpacing(12);
    m_intestazione = testo(QString(), tema->titleMedium().override({.fontWeight = 700}),
                           tema->primaryText(), m_piena);
    m_intestazione->setObjectName(QStringLiteral("intestazione_revisione"));
    testata->addWidget(m_intestazione, 1);
    // The callbacks below hold this guarded pointer instead of `this`, since the button and the
    // view may call them late.
    QPointer<ListaRevisione> self(this);
    m_confermaTutti = new BottoneRevisione(
        QString(), QColor::fromRgba(0xFFA8D8A8),
        [self] {
            if (!self || !self->m_azioni.onConfermaTutte)
                return;
            // Copied before the call: the callback may lead back into `aggiorna`, which clears
            // `m_daConfermare` while the list is still in use.
            const QList<PropostaDocumento> tutte = self->m_daConfermare;
            self->m_azioni.onConfermaTutte(tutte);
        },
        m_piena);
    m_confermaTutti->setObjectName(QStringLiteral("conferma_tutti"));
    testata->addWidget(m_confermaTutti);
    sopra->addLayout(testata);
    QLabel *aiuto = testo(QStringLiteral("Controlla e correggi con le tendine; i campi arancioni "
                                         "sono quelli che Sibe non ha saputo riempire. «Conferma "
                                         "tutti» archivia solo le righe complete."),
                          tema->bodyMedium(), tema->secondaryText(), m_piena);
    aiuto->setObjectName(QStringLiteral("aiuto_revisione"));
    sopra->addWidget(aiuto);

    m_modello = new ui::KeyedListModel<DatiRiga>(this);
    m_vista = new ui::LongListView(m_piena);
    m_vista->setObjectName(QStringLiteral("righe_revisione"));
    m_vista->setSpacing(10);
    m_vista->setListMargins(QMargins(16, 0, 16, 16));
    m_vista->setEstimatedRowHeight(330);
    // The view's own background, not the stock one.
    m_vista->setAutoFillBackground(false);
    m_vista->viewport()->setAutoFillBackground(false);
    m_vista->setRowFactory([self](const QModelIndex &i, QWidget *parent) -> QWidget * {
        return self ? self->nuovaRiga(i.row(), parent) : nullptr;
    });
    // An existing widget takes the new data in place, which spares building it again and keeps its
    // state.
    m_vista->setRowUpdater([self](QWidget *w, const QModelIndex &i) {
        auto *riga = qobject_cast<RigaRevisione *>(w);
        if (!self || !riga)
            return false;
        riga->aggiorna(self->m_modello->value(i.row()));
        return true;
    });
    m_vista->setModel(m_modello);
    piena->addWidget(m_vista, 1);
    colonna->addWidget(m_piena, 1);
    m_piena->hide();
}

// The members are gone before the QWidget destructor deletes the child rows. Each row's
// `destroyed` handler holds its own copy of `m_viva` and reads false there, so it does not call
// `rigaChiusa` on a list half destroyed.
ListaRevisione::~ListaRevisione() {
    *m_viva = false;
}

void ListaRevisione::aggiorna(DatiListaRevisione dati) {
    const bool vuota = dati.proposte.isEmpty();
    m_vuota->setVisible(vuota);
    m_piena->setVisible(!vuota);

    // The duplicates, by proposal id.
    QHash<QString, DocArchivio> doppioni;
    for (const PropostaDocumento &p : std::as_const(dati.proposte)) {
        if (std::optional<DocArchivio> d = doppioneInArchivio(p.proposta, dati.archivio))
            doppioni.insert(p.id, *d);
    }
    // Confirming all leaves out a proposal that already has a duplicate in the archive, which must
    // be decided on its own row. If `daConfermareTutte` returns four and one of them has a
    // duplicate, the button shows 3.
    m_daConfermare.clear();
    for (const PropostaDocumento &p : daConfermareTutte(dati.proposte)) {
        if (!doppioni.contains(p.id))
            m_daConfermare << p;
    }
    m_intestazione->setText(intestazioneRevisione(int(dati.proposte.size())));
    m_confermaTutti->setTesto(QStringLiteral("CONFERMA TUTTI (") +
                              QString::number(m_daConfermare.size()) + QStringLiteral(")"));
    // One running decision is enough to disable the button, so a batch cannot include a proposal
    // already being closed.
    m_confermaTutti->setAttivo(!m_daConfermare.isEmpty() && dati.inCorso.isEmpty());

    // The rows by id, in list order; only those whose data changed are
    // signalled, so every other row keeps its widget untouched.
    QStringList chiavi;
    QList<DatiRiga> righe;
    QSet<QString> cambiate;
    QHash<QString, PropostaSibe> prima;
    chiavi.reserve(dati.proposte.size());
    righe.reserve(dati.proposte.size());
    for (const PropostaDocumento &p : std::as_const(dati.proposte)) {
        DatiRiga d;
        d.proposta = p;
        d.categorie = dati.categorie;
        d.utenti = dati.utenti;
        d.perimetro = dati.perimetro;
        d.inCorso = dati.inCorso.contains(p.id);
        d.doppione = doppioni.contains(p.id) ? std::optional<DocArchivio>(doppioni.value(p.id))
                                             : std::nullopt;
        d.chiedi = dati.chiedi;
        // The model still holds the previous list here, and a negative row means the proposal is
        // new. A new one goes into neither `prima` nor `cambiate`.
        const int r = m_modello->rowOf(p.id);
        if (r >= 0) {
            prima.insert(p.id, m_modello->value(r).proposta.proposta);
            if (!stessaRiga(m_modello->value(r), d))
                cambiate.insert(p.id);
        }
        chiavi << p.id;
        righe << std::move(d);
    }
    // Must run before the model changes. `prima` was taken from the old rows, and a draft whose
    // proposal has left the list is dropped first, so a row destroyed by the update finds no text
    // to send.
    m_bozze.nuoveVersioni(dati.proposte, prima);
    m_modello->update(chiavi, righe, cambiate);
}

// Called when a row widget is destroyed, for instance after scrolling far away. A title typed but
// not yet sent is saved as a correction of the proposal the model holds now. Nothing is sent when
// there is no draft, when it was already sent, or when the proposal is no longer listed.
void ListaRevisione::rigaChiusa(const QString &id) {
    const std::optional<BozzeTitolo::Bozza> bozza = m_bozze.di(id);
    const int r = m_modello->rowOf(id);
    if (!bozza || bozza->inviata || r < 0)
        return;
    // Marked as sent before the callback runs, so closing the row again does not send the same
    // text twice. The draft itself stays, and a row built before the server's answer still shows
    // it.
    m_bozze.scrivi(id, bozza->testo, true);
    if (m_azioni.onModifica)
        m_azioni.onModifica(id,
                            propostaCorrente(m_modello->value(r).proposta.proposta, bozza->testo));
}

// Null when the view gives no row widget for this id, so callers must test it.
RigaRevisione *ListaRevisione::riga(const QString &id) const {
    return qobject_cast<RigaRevisione *>(m_vista->rowWidget(id));
}

RigaRevisione *ListaRevisione::nuovaRiga(int indice, QWidget *parent) {
    const DatiRiga &d = m_modello->value(indice);
    // The callbacks keep the id and not the index, because a later list can move the proposal to
    // another row.
    const QString id = d.proposta.id;
    QPointer<ListaRevisione> self(this);
    // The proposal as the list holds it now, not as the row was made.
    auto proposta = [self, id]() -> std::optional<PropostaDocumento> {
        const int r = self ? self->m_modello->rowOf(id) : -1;
        if (r < 0)
            return std::nullopt;
        return self->m_modello->value(r).proposta;
    };
    AzioniRiga azioni;
    // The action is looked up in `m_azioni` at each call, and an unset one is simply skipped. The
    // row passes its own edited proposal; opening and asking take the one in the model instead.
    azioni.onModifica = [self, id](const PropostaSibe &p) {
        if (self && self->m_azioni.onModifica)
            self->m_azioni.onModifica(id, p);
    };
    azioni.onConferma = [self, id](const PropostaSibe &p) {
        if (self && self->m_azioni.onConferma)
            self->m_azioni.onConferma(id, p);
    };
    azioni.onScarta = [self, id] {
        if (self && self->m_azioni.onScarta)
            self->m_azioni.onScarta(id);
    };
    azioni.onApri = [self, proposta] {
        if (!self || !self->m_azioni.onApri)
            return;
        // A proposal that has left the list since the row was made gives none, and the click does
        // nothing.
        if (const std::optional<PropostaDocumento> p = proposta())
            self->m_azioni.onApri(*p);
    };
    azioni.onChiedi = [self, proposta] {
        if (!self || !self->m_azioni.onChiedi)
            return;
        if (const std::optional<PropostaDocumento> p = proposta())
            self->m_azioni.onChiedi(*p);
    };
    azioni.onBozza = [self, id](const QString &testo, bool inviato) {
        if (self)
            self->m_bozze.scrivi(id, testo, inviato);
    };
    auto *riga = new RigaRevisione(id, std::move(azioni), parent);
    // Not on `this`: a row may die while the list itself is being destroyed.
    connect(riga, &QObject::destroyed, m_modello, [viva = m_viva, self, id] {
        // The flag is read first: it already says false while the list is being torn down.
        if (*viva && self)
            self->rigaChiusa(id);
    });
    // The order matters: the data fills the row with the proposal's title, then the draft puts
    // back what the user had typed. The other way round, the typed text would be overwritten.
    riga->aggiorna(d);
    if (const std::optional<BozzeTitolo::Bozza> b = m_bozze.di(id))
        riga->riprendiBozza(b->testo, b->inviata);
    return riga;
}

} // namespace orv
