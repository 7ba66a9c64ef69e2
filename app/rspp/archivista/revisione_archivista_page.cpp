/*
 * Builds the review page and keeps its list fed from four reads: the open proposals, the
 * categories, and the users and archive of the companies involved. Every answer is stored in a
 * member and followed by `ridisegna`, which shows the state of a read that has no data to show yet
 * or passes everything to the list. `ridisegna` also derives the companies from the proposals and
 * gives them to `utentiPer` and `archivioPer`, whose answers lead back to it. Those two subscribe
 * again only when the companies change, which is what ends the circle.
 */
#include "rspp/archivista/revisione_archivista_page.h"

#include "backend/backend.h"
#include "components/accesso_menu/accesso_menu.h"
#include "components/navigazione/componenti_condivisi.h"
#include "components/navigazione/menu_bottom.h"
#include "components/navigazione/testo_con_stile.h"
#include "rspp/archivista/archivista_backend.h"
#include "rspp/archivista/lista_revisione.h"
#include "tessel_flow/router/nav.h"
#include "tessel_flow/theme/tessel_flow_theme.h"
#include "tessel_flow/widgets/ff_button_widget.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace orv {

namespace {

QueryOptions aziendaIn(const QStringList &aziende) {
    db::Array valori;
    for (const QString &a : aziende)
        valori << db::Value(a);
    QueryOptions o;
    // `valori` is captured by copy, so the builder does not depend on this function's locals when
    // it runs later.
    o.queryBuilder = [valori](db::Query q) {
        return q.where(QStringLiteral("azienda"), db::Op::In, db::Value(valori));
    };
    return o;
}

} // namespace

RevisioneArchivistaPage::RevisioneArchivistaPage(QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("revisione_archivista_page"));
    const auto tema = TesselFlowTheme::of(this);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, tema->grayBgV2());
    setPalette(pal);
    auto *colonna = new QVBoxLayout(this);
    colonna->setContentsMargins(0, 0, 0, 0);
    colonna->setSpacing(0);

    colonna->addWidget(
        barraPagina(QStringLiteral("Da rivedere"), this, QStringLiteral("revisione_indietro")));

    // The body: the read's state, or the list.
    m_corpo = new QVBoxLayout();
    m_corpo->setContentsMargins(0, 0, 0, 0);
    colonna->addLayout(m_corpo, 1);
    // The list scrolls its rows itself.
    m_contenuto = new QWidget(this);
    m_contenuto->setObjectName(QStringLiteral("corpo_revisione"));
    auto *colonnaLista = new QVBoxLayout(m_contenuto);
    colonnaLista->setContentsMargins(0, 0, 0, 0);

    // The actions and the stream callbacks can be called after the page is gone, so they hold this
    // guarded pointer and test it first. The tasks they start are not awaited, hence the casts to
    // void.
    QPointer<RevisioneArchivistaPage> self(this);
    AzioniListaRevisione azioni;
    azioni.onModifica = [self](const QString &id, const PropostaSibe &p) {
        if (self)
            static_cast<void>(self->_modifica(id, p));
    };
    azioni.onConferma = [self](const QString &id, const PropostaSibe &p) {
        if (self)
            static_cast<void>(self->_chiudi(id, true, p));
    };
    azioni.onScarta = [self](const QString &id) {
        // A discard carries no proposal, whereas a confirmation brings the row's current one.
        if (self)
            static_cast<void>(self->_chiudi(id, false, std::nullopt));
    };
    azioni.onApri = [self](const PropostaDocumento &p) {
        if (self)
            static_cast<void>(self->_apri(p));
    };
    azioni.onChiedi = [self](const PropostaDocumento &p) {
        if (self)
            static_cast<void>(self->_chiedi(p));
    };
    azioni.onConfermaTutte = [self](const QList<PropostaDocumento> &proposte) {
        if (self)
            static_cast<void>(self->_confermaTutte(proposte));
    };
    m_lista = new ListaRevisione(std::move(azioni), m_contenuto);
    colonnaLista->addWidget(m_lista);
    m_corpo->addWidget(m_contenuto);
    // Stays hidden until `ridisegna` finds both the proposals and the categories.
    m_contenuto->hide();
    colonna->addWidget(new BarraMenuPagina(QStringLiteral("quadro"), this));

    // The proposals, then the categories.
    m_proposte.stato = StatoConnessione::inAttesa;
    m_subProposte = archivista::proposteAperte().subscribe(
        [self](const QList<PropostaDocumento> &proposte) {
            if (!self)
                return;
            self->m_proposte.stato = StatoConnessione::attiva;
            self->m_proposte.dati = proposte;
            self->ridisegna();
        },
        [self](const core::StreamError &e) {
            qWarning("Da rivedere: proposte non lette: %s: %s", qPrintable(e.code),
                     qPrintable(e.message));
            if (!self)
                return;
            self->m_proposte.stato = StatoConnessione::conclusa;
            // After an error the last proposals are dropped as well, so the page does not go on
            // offering a list that is no longer followed.
            self->m_proposte.dati.reset();
            self->ridisegna();
        });
    static_cast<void>(caricaCategorie());
    // Draws the waiting state straight away, without counting on an answer to trigger it.
    ridisegna();
}

RevisioneArchivistaPage::~RevisioneArchivistaPage() = default;

// Reads the categories a single time, so a later change to them is not seen by a page already
// open. A failed read ends as concluded without data, and `ridisegna` then gets its widget from
// `statoQuery`.
QCoro::Task<void> RevisioneArchivistaPage::caricaCategorie() {
    QPointer<RevisioneArchivistaPage> self(this);
    m_categorie.stato = StatoConnessione::inAttesa;
    QCoro::Task<core::Result<QList<DocCategorieRecord>>> lettura = queryDocCategorieRecordOnce();
    const core::Result<QList<DocCategorieRecord>> categorie = co_await std::move(lettura);
    // The page may have been destroyed while the read was suspended; no member can be touched
    // before this test.
    if (!self)
        co_return;
    m_categorie.stato = StatoConnessione::conclusa;
    if (categorie.ok())
        m_categorie.dati = categorieRevisione(categorie.value());
    else
        qWarning("Da rivedere: categorie non lette: %s", qPrintable(categorie.error().message));
    ridisegna();
}

void RevisioneArchivistaPage::ridisegna() {
    // `utentiPer` and `archivioPer` subscribe during a redraw, and an answer given at once would
    // call back here. The nested call can return because the answer is already in its member,
    // which the outer call copies further down.
    if (m_disegno)
        return;
    m_disegno = true;
    // Deleting the old state widget also takes it out of the layout; the pointer is assigned again
    // on the next line, so it does not dangle.
    delete m_stato;
    m_stato = statoQuery(m_proposte, this);
    if (!m_stato)
        m_stato = statoQuery(m_categorie, this);
    if (m_stato) {
        m_contenuto->hide();
        m_corpo->addWidget(m_stato);
        // This early way out must lower the flag too, or no later redraw would run.
        m_disegno = false;
        return;
    }
    // Reading `dati` here, and that of the categories below, relies on `statoQuery` returning a
    // widget whenever its data is absent.
    const QList<PropostaDocumento> &proposte = *m_proposte.dati;
    const QStringList perimetro = aziendePerimetroEsternoCorrente();
    m_aziende = aziendeRevisione(proposte, perimetro);
    utentiPer(m_aziende);
    archivioPer(m_aziende);

    // Filled after the two calls above, which may just have emptied or replaced `m_utenti` and
    // `m_archivio`.
    DatiListaRevisione dati;
    dati.proposte = proposte;
    dati.categorie = *m_categorie.dati;
    dati.utenti = m_utenti;
    dati.perimetro = perimetro;
    dati.archivio = m_archivio;
    dati.inCorso = m_inCorso;
    dati.chiedi = vedeSibeCorrente();
    m_lista->aggiorna(std::move(dati));
    m_contenuto->show();
    m_disegno = false;
}

void RevisioneArchivistaPage::utentiPer(const QStringList &aziende) {
    const QString chiave = aziende.join(QLatin1Char('|'));
    // The same companies in the same order keep the running subscription; "A|B" and "B|A" count as
    // different. The key starts empty, so a page without companies stops here. It also stays after
    // an error, so a redraw does not ask again.
    if (chiave == m_chiaveUtenti)
        return;
    m_chiaveUtenti = chiave;
    // The former companies' users go at once, so the rows do not offer them while the new read is
    // on its way.
    m_utenti.clear();
    m_subUtenti.reset();
    if (aziende.isEmpty())
        return;
    QPointer<RevisioneArchivistaPage> self(this);
    m_subUtenti = queryUsersRecord(aziendaIn(aziende))
                      .subscribe(
                          [self](const QList<UsersRecord> &utenti) {
                              if (!self)
                                  return;
                              self->m_utenti = utenti;
                              self->ridisegna();
                          },
                          // The rows then offer no employee.
                          [](const core::StreamError &e) {
                              qWarning("Da rivedere: utenti non letti: %s", qPrintable(e.message));
                          });
}

void RevisioneArchivistaPage::archivioPer(const QStringList &aziende) {
    const QString chiave = aziende.join(QLatin1Char('|'));
    // Works as in `utentiPer`, with a key of its own, so each read follows the companies
    // independently of the other.
    if (chiave == m_chiaveArchivio)
        return;
    m_chiaveArchivio = chiave;
    m_archivio.clear();
    m_subArchivio.reset();
    if (aziende.isEmpty())
        return;
    QPointer<RevisioneArchivistaPage> self(this);
    m_subArchivio =
        queryDocumentiRecord(aziendaIn(aziende))
            .subscribe(
                [self](const QList<DocumentiRecord> &documenti) {
                    if (!self)
                        return;
                    // Built aside and swapped in whole: each answer replaces the archive instead
                    // of adding to it.
                    QList<DocArchivio> archivio;
                    archivio.reserve(documenti.size());
                    for (const DocumentiRecord &d : documenti)
                        archivio << docArchivioDa(d);
                    self->m_archivio = archivio;
                    self->ridisegna();
                },
                // No duplicate is flagged then.
                [](const core::StreamError &e) {
                    qWarning("Da rivedere: archivio non letto: %s", qPrintable(e.message));
                });
}

} // namespace orv
