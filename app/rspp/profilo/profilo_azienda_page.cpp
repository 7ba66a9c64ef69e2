/*
 * Shows the profile page of one company: its source documents, its employer and its profile panel.
 * The user record decides who may enter and starts the reads of the registry and of the user's
 * group, from which calcolaAziende derives the companies on offer and a default choice. A chosen
 * company gets a Seguito with four live queries, kept in m_seguiti so that coming back to it
 * starts no new reads. Changes ask for a queued redraw: disegna replaces the head as a whole,
 * while aggiornaImpostazioni keeps the settings area and feeds it new data as long as company and
 * mode stay the same.
 */
#include "rspp/profilo/profilo_azienda_page.h"

#include "amministrazione/gestione_liste/profilo_azienda/pannello_profilo.h"
#include "amministrazione/gestione_liste/profilo_azienda/pezzi_profilo.h"
#include "amministrazione/gestione_liste/profilo_azienda/regole_profilo.h"
#include "app_state/app_state.h"
#include "backend/backend.h"
#include "components/accesso_menu/accesso_menu.h"
#include "components/navigazione/componenti_condivisi.h"
#include "components/navigazione/menu_bottom.h"
#include "components/navigazione/segui_query.h"
#include "components/utente_corrente/utente_corrente.h"
#include "platform/core/clock.h"
#include "platform/core/stream_ops.h"
#include "rspp/archivista/carica_con_sibe.h"
#include "rspp/profilo/card_datore_lavoro.h"
#include "tessel_flow/theme/tessel_flow_theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace orv {

namespace {

// Ties a stream to a snapshot that the rest of the page can read at any moment. The callbacks
// write through the bare pointer, so stato must stay valid while the subscription can deliver;
// segui meets this by keeping both in the same Seguito.
template <typename R>
void seguiQuery(core::Stream<QList<R>> stream, InstantaneaQuery<QList<R>> *stato,
                core::Subscription *sub, std::function<void()> cambiato) {
    // Set before subscribing, so that a stream delivering at once is not put back to waiting
    // afterwards.
    stato->stato = StatoConnessione::inAttesa;
    *sub = stream.subscribe(
        [stato, cambiato](const QList<R> &righe) {
            stato->stato = StatoConnessione::attiva;
            stato->dati = righe;
            cambiato();
        },
        [stato, cambiato](const core::StreamError &e) {
            qWarning("Profilo azienda: lettura non riuscita: %s", qPrintable(e.message));
            stato->stato = StatoConnessione::conclusa;
            // The earlier rows are dropped on an error, so rows being present means that the
            // latest delivery was good.
            stato->dati.reset();
            cambiato();
        });
}

// Limits a query to one company, with one more equality filter if campo is given. Only campo is
// tested: an empty valore together with a field name still filters on that field.
QueryOptions perAzienda(const QString &azienda, const QString &campo = {},
                        const QString &valore = {}) {
    QueryOptions o;
    o.queryBuilder = [azienda, campo, valore](db::Query q) {
        db::Query out =
            q.where(db::FieldPath(QStringLiteral("azienda")), db::Op::Equal, db::Value(azienda));
        if (!campo.isEmpty())
            out = out.where(db::FieldPath(campo), db::Op::Equal, db::Value(valore));
        return out;
    };
    return o;
}

QLabel *testoCentrato(const QString &testo, const QString &nome, QWidget *parent) {
    const auto tema = TesselFlowTheme::of(parent);
    QLabel *l = testoProfilo(testo, tema->bodyLarge(), parent, nome);
    l->setAlignment(Qt::AlignCenter);
    return l;
}

// A document row: check or empty circle, bold label and the document's text.
QWidget *rigaFonte(const FonteProfilo &fonte,
                   const InstantaneaQuery<QList<DocumentiRecord>> &documenti, QWidget *parent) {
    const auto tema = TesselFlowTheme::of(parent);
    auto *box = new QWidget(parent);
    box->setObjectName(QStringLiteral("fonte_") + fonte.sottocategoria);
    auto *riga = new QHBoxLayout(box);
    riga->setContentsMargins(0, 2, 0, 2);
    // Empty both while the documents are missing and when none of them matches this source. The
    // last branch below tells the two cases apart.
    const std::optional<DocumentiRecord> doc =
        documenti.dati ? documentoFonte(*documenti.dati, fonte) : std::nullopt;
    auto *segno = new QLabel(doc ? QStringLiteral("✔") : QStringLiteral("○"), box);
    segno->setTextFormat(Qt::PlainText);
    segno->setFont(tema->titleMedium().toFont());
    segno->setStyleSheet(
        QStringLiteral("color: %1;")
            .arg(doc ? QColor::fromRgba(0xFF3A8F3A).name() : tema->secondaryText().name()));
    segno->setFixedWidth(22);
    riga->addWidget(segno);
    QLabel *nome = testoProfilo(fonte.etichetta, tema->bodyMedium(), box, {}, true);
    nome->setFixedWidth(150);
    riga->addWidget(nome);
    const QString testoNome = QStringLiteral("fonte_testo_") + fonte.sottocategoria;
    if (doc) {
        QLabel *t = testoProfilo(testoDocumentoFonte(*doc), tema->bodyMedium(), box, testoNome);
        // Without wrapping, a long text would set a large minimum width for the whole card. The
        // minimum of 1 lets the layout shrink the label, and the text is cut at 520 pixels,
        // measured with the label's own font.
        t->setWordWrap(false);
        t->setMinimumWidth(1);
        t->setText(t->fontMetrics().elidedText(t->text(), Qt::ElideRight, 520));
        riga->addWidget(t, 1);
    } else if (QWidget *stato = documenti.stato == StatoConnessione::conclusa
                                    ? statoQuery(documenti, box)
                                    : nullptr) {
        riga->addWidget(stato, 1);
    } else {
        // Rows present means the document is really absent from the archive; no rows means the
        // read has not delivered yet.
        riga->addWidget(testoProfilo(documenti.dati ? QStringLiteral("non in archivio")
                                                    : QStringLiteral("carico…"),
                                     tema->bodyMedium(), box, testoNome, false,
                                     tema->secondaryText()),
                        1);
    }
    return box;
}

} // namespace

ProfiloAziendaPage::ProfiloAziendaPage(QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("profilo_azienda_page"));
    const auto tema = TesselFlowTheme::of(this);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, tema->grayBgV2());
    setPalette(pal);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    layout->addWidget(barraPagina(QStringLiteral("Profilo azienda"), this));

    m_scroll = new QScrollArea(this);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    auto *contenuto = new QWidget;
    contenuto->setObjectName(QStringLiteral("corpo_profilo"));
    m_colonna = new QVBoxLayout(contenuto);
    m_colonna->setContentsMargins(16, 16, 16, 16);
    m_colonna->setSpacing(12);
    // The stretch stays the last item: the head and the settings area are inserted before it,
    // which keeps them at the top of a tall window.
    m_colonna->addStretch(1);
    m_scroll->setWidget(contenuto);
    layout->addWidget(m_scroll, 1);
    layout->addWidget(new BarraMenuPagina(QStringLiteral("quadro"), this));

    QPointer<ProfiloAziendaPage> self(this);
    // startWith makes the first call come from the record already held, so the page does not have
    // to wait for the next change of the user.
    m_subUtente = core::startWith(utenteCorrenteRecordStream(), currentUserRecord())
                      .subscribe(
                          // The kept record is the one to trust: the stream may
                          // replay an earlier account's record first.
                          [self](const std::optional<UsersRecord> &) {
                              if (self)
                                  self->nuovoUtente(currentUserRecord());
                          },
                          // The record stream prints its own read errors and goes on.
                          erroreSoloConsole("profilo_azienda_page: record utente"));
    ridisegna();
}

ProfiloAziendaPage::~ProfiloAziendaPage() = default;

// The record is required first: even an administrator is kept out until m_utente is filled.
bool ProfiloAziendaPage::puoEntrare() const {
    return m_utente &&
           (m_utente->isRspp() || isAmministratoreCorrente() || haMansionePersonaleCorrente());
}

void ProfiloAziendaPage::seguiRegistro() {
    // nuovoUtente comes through here at each update of the user record, so a running subscription
    // is kept instead of being started again.
    if (m_subRegistro.active())
        return;
    QPointer<ProfiloAziendaPage> self(this);
    QueryOptions registro;
    registro.queryBuilder = [](db::Query q) {
        return q.orderBy(db::FieldPath(QStringLiteral("azienda")));
    };
    m_subRegistro = queryAziendePubblicheRecord(registro).subscribe(
        [self](const QList<AziendePubblicheRecord> &r) {
            if (!self)
                return;
            // Rows replace the former registry as a whole. A read error leaves the last one in
            // place, since the error handler only prints.
            self->m_registro = r;
            self->calcolaAziende();
        },
        [](const core::StreamError &e) {
            qWarning("Profilo azienda: registro non letto: %s", qPrintable(e.message));
        });
}

void ProfiloAziendaPage::nuovoUtente(const std::optional<UsersRecord> &utente) {
    m_utente = utente;
    // Whoever sees only the reserved text starts no read at all.
    if (!puoEntrare()) {
        // All that was read or chosen for the former user is dropped, so that the next one to
        // enter starts afresh. m_gruppoDi must go too: if it stayed, a following user of the same
        // company would look unchanged below and the group would not be read again.
        m_subRegistro.reset();
        m_subGruppo.reset();
        m_seguiti.clear();
        m_registro.clear();
        m_gruppo.clear();
        m_gruppoDi.clear();
        m_aziende.clear();
        m_aziendaScelta.clear();
        ridisegna();
        return;
    }
    seguiRegistro();
    const QString propria = utente ? utente->azienda().trimmed() : QString();
    // The group is read again only when the user's own company changes; other edits of the record
    // leave the subscription alone. The old group is cleared first, so the calcolaAziende call at
    // the end does not offer companies of the former group.
    if (propria != m_gruppoDi) {
        m_gruppoDi = propria;
        m_gruppo.clear();
        m_subGruppo.reset();
        if (!propria.isEmpty()) {
            QueryOptions o = perAzienda(propria);
            o.singleRecord = true;
            QPointer<ProfiloAziendaPage> self(this);
            m_subGruppo = queryListeRecord(o).subscribe(
                [self](const QList<ListeRecord> &l) {
                    if (!self)
                        return;
                    // A company without a settings record simply has no group.
                    self->m_gruppo = l.isEmpty() ? QStringList() : l.first().aziendeGrup();
                    self->calcolaAziende();
                },
                // The group counts as none: the own company stays to choose.
                erroreSoloConsole("Profilo azienda: gruppo non letto"));
        }
    }
    calcolaAziende();
}

// Works out the companies on offer from the user, the group and the registry. These arrive
// separately and in no fixed order, so it runs after each of them and works with what is there so
// far.
void ProfiloAziendaPage::calcolaAziende() {
    UtenteProfilo u;
    if (m_utente) {
        u.azienda = m_utente->azienda().trimmed();
        u.livelloGestione = m_utente->livelloGestione();
        u.isRspp = m_utente->isRspp();
        u.aziendeGestiteRspp = m_utente->aziendeGestiteRspp();
    }
    u.gruppo = m_gruppo;
    m_aziende =
        aziendeProfilo(u, m_registro, FFAppState::instance().aziendePredefinite, m_aziendaScelta);
    // Replaces a choice that is missing or no longer offered: with A and B on offer and C chosen,
    // A is taken. If the list is empty the old choice stays, which is why disegna tests the list
    // as well as the choice.
    if (!m_aziende.isEmpty() && (m_aziendaScelta.isEmpty() || !m_aziende.contains(m_aziendaScelta)))
        scegliAzienda(m_aziende.first());
    ridisegna();
}

void ProfiloAziendaPage::scegliAzienda(const QString &azienda) {
    m_aziendaScelta = azienda;
    segui(azienda);
    ridisegna();
}

// Returns the live data of a company, starting its reads on the first request. The entry is held
// by a shared pointer so that its address stays the same when the hash grows: the callbacks of
// seguiQuery keep pointers into it. The reference is good until m_seguiti is cleared.
ProfiloAziendaPage::Seguito &ProfiloAziendaPage::segui(const QString &azienda) {
    if (auto it = m_seguiti.find(azienda); it != m_seguiti.end())
        return **it;
    auto s = std::make_shared<Seguito>();
    m_seguiti.insert(azienda, s);
    QPointer<ProfiloAziendaPage> self(this);
    // The callback carries the company's name because the reads of companies chosen earlier go on
    // in the background.
    const auto cambiato = [self, azienda] {
        if (self)
            self->datiCambiati(azienda);
    };
    QueryOptions liste = perAzienda(azienda);
    liste.singleRecord = true;
    seguiQuery(queryListeRecord(liste), &s->liste, &s->subListe, cambiato);
    seguiQuery(queryDocumentiRecord(perAzienda(azienda, QStringLiteral("userId"), QString())),
               &s->documenti, &s->subDocumenti, cambiato);
    seguiQuery(queryDocumentiRecord(
                   perAzienda(azienda, QStringLiteral("categoria"), QStringLiteral("formazione"))),
               &s->formazione, &s->subFormazione, cambiato);
    seguiQuery(queryUsersRecord(perAzienda(azienda)), &s->persone, &s->subPersone, cambiato);
    return *s;
}

void ProfiloAziendaPage::datiCambiati(const QString &azienda) {
    // News about a company not on screen is only stored, ready for when it is chosen again.
    if (azienda == m_aziendaScelta)
        ridisegna();
}

void ProfiloAziendaPage::ridisegna() {
    // Queued: snapshots and choices come in bursts, and a choice's own
    // drop-down must outlive its handler.
    m_ridisegno.chiedi();
}

// Builds a new head, swaps it in, then removes or updates the settings area below it.
void ProfiloAziendaPage::disegna() {
    // Read before the swap and put back at the end, so that a redraw caused by new data does not
    // move the page under the reader.
    const int scorrimento = m_scroll->verticalScrollBar()->value();
    QWidget *corpo = m_scroll->widget();
    auto *testa = new QWidget(corpo);
    testa->setObjectName(QStringLiteral("testa_profilo"));
    auto *col = new QVBoxLayout(testa);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(12);
    const bool entra = puoEntrare();
    // Both tests are needed: the list can be empty while an earlier choice is still stored.
    const bool conAzienda = entra && !m_aziende.isEmpty() && !m_aziendaScelta.isEmpty();
    if (!entra) {
        col->addSpacing(80);
        col->addWidget(
            testoCentrato(QStringLiteral("Sezione riservata all'RSPP e all'ufficio del personale"),
                          QStringLiteral("profilo_riservato"), testa));
    } else if (m_aziende.isEmpty()) {
        col->addSpacing(80);
        col->addWidget(testoCentrato(QStringLiteral("Nessuna azienda assegnata: l'Amministratore "
                                                    "la assegna in «Gestione RSPP»."),
                                     QStringLiteral("profilo_nessuna_azienda"), testa));
    } else {
        const auto tema = TesselFlowTheme::of(this);
        auto *riga = new QHBoxLayout;
        riga->addWidget(
            testoProfilo(QStringLiteral("Azienda"), tema->bodyMedium(), testa, {}, true));
        QPointer<ProfiloAziendaPage> self(this);
        riga->addWidget(sceltaTesti(
                            m_aziende, m_aziende, m_aziendaScelta, QStringLiteral("Azienda"),
                            [self](const QString &a) {
                                if (self)
                                    self->scegliAzienda(a);
                            },
                            false, testa, QStringLiteral("azienda_scelta"), 320),
                        0);
        riga->addStretch(1);
        col->addLayout(riga);
        col->addWidget(cardDocumenti(testa));
    }
    if (m_testa) {
        // The returned layout item belongs to the caller and is freed here; the old head itself is
        // hidden and deleted later.
        delete m_colonna->replaceWidget(m_testa, testa);
        m_testa->hide();
        m_testa->deleteLater();
    } else {
        m_colonna->insertWidget(0, testa);
    }
    m_testa = testa;
    if (!conAzienda && m_impostazioni) {
        m_impostazioni->hide();
        m_impostazioni->deleteLater();
        // The old area can still exist until the event loop deletes it. With the key emptied, a
        // redraw that comes before then finds a mismatch and builds a new area instead of feeding
        // the hidden one.
        m_impostazioniDi.clear();
    }
    // Comes after m_testa is set, because the settings area is placed by the position of the head.
    if (conAzienda)
        aggiornaImpostazioni();
    m_scroll->verticalScrollBar()->setValue(scorrimento);
}

QWidget *ProfiloAziendaPage::cardDocumenti(QWidget *parent) {
    const auto tema = TesselFlowTheme::of(parent);
    QVBoxLayout *col = nullptr;
    QWidget *card = cardProfilo(parent, &col);
    card->setObjectName(QStringLiteral("card_documenti"));
    col->addWidget(testoProfilo(QStringLiteral("Documenti letti da Sibe"), tema->titleMedium(),
                                card, {}, true, tema->primaryText()));
    col->addWidget(testoProfilo(
        QStringLiteral("Sibe legge la visura camerale (codice ATECO), le prime venti pagine del "
                       "DVR (incarichi e numero di addetti) e il certificato INAIL (voce di "
                       "tariffa). Caricali qui con Sibe: li riconosce e li archivia in «Documenti "
                       "aziendali», poi chiedi il profilo."),
        tema->bodySmall(), card, {}, false, tema->secondaryText()));
    const Seguito &s = segui(m_aziendaScelta);
    for (const FonteProfilo &f : fontiProfilo())
        col->addWidget(rigaFonte(f, s.documenti, card));
    // Collects what is already archived, for the upload to compare with. Names are trimmed and put
    // in lower case, so " DVR.pdf " is stored as "dvr.pdf"; hashes keep the file name as written.
    // Empty hashes and names are left out, or documents without one would all share the same
    // entry.
    ArchivioNoto archivio;
    for (const DocumentiRecord &d : s.documenti.dati.value_or(QList<DocumentiRecord>())) {
        if (!d.hash().isEmpty())
            archivio.perHash.insert(d.hash(), d.fileName());
        if (const QString nome = d.fileName().trimmed().toLower(); !nome.isEmpty())
            archivio.nomi.insert(nome);
    }
    // True only when the settings have been read and allow it. While they are loading, or if the
    // company has none, identical files count as not allowed.
    const bool identiciAmmessi =
        s.liste.dati && !s.liste.dati->isEmpty() && s.liste.dati->first().caricaAncheIdentici();
    QPointer<ProfiloAziendaPage> self(this);
    const QString azienda = m_aziendaScelta;
    col->addWidget(bottoneStella(
        QStringLiteral("Carica visura, DVR o certificato INAIL con Sibe"),
        QStringLiteral("carica_con_sibe_profilo"),
        [self, azienda, archivio, identiciAmmessi] {
            return avviaCaricaConSibe(self, {azienda}, archivio, !identiciAmmessi);
        },
        card));
    return card;
}

// Keeps the area under the head in line with the chosen company. The area is rebuilt only when its
// key changes; otherwise the existing widgets just receive new data.
void ProfiloAziendaPage::aggiornaImpostazioni() {
    Seguito &s = segui(m_aziendaScelta);
    enum Modo { attesa, senzaListe, conListe };
    // Three cases: nothing read yet or a failed read, a read that found no settings record, and a
    // record to show.
    const Modo modo = !s.liste.dati ? attesa : s.liste.dati->isEmpty() ? senzaListe : conListe;
    // For a company Alfa the key is "Alfa|2" with a settings record and "Alfa|1" without one.
    // While waiting it is "Alfa|0" followed by the connection state, because statoQuery is built
    // from that state and must be rebuilt when it changes. In the other modes the state is left
    // out, so that new snapshots do not tear down the card and the panel.
    const QString chiave = m_aziendaScelta + QLatin1Char('|') + QString::number(int(modo)) +
                           (modo == attesa ? QString::number(int(s.liste.stato)) : QString());
    if (m_impostazioni && m_impostazioniDi != chiave) {
        m_impostazioni->hide();
        m_impostazioni->deleteLater();
    }
    QWidget *corpo = m_scroll->widget();
    // The key is tested again because deleteLater does not remove the old area at once, so
    // m_impostazioni may still point to it.
    if (!m_impostazioni || m_impostazioniDi != chiave) {
        auto *area = new QWidget(corpo);
        area->setObjectName(QStringLiteral("impostazioni-") + m_aziendaScelta);
        auto *col = new QVBoxLayout(area);
        col->setContentsMargins(0, 0, 0, 0);
        col->setSpacing(12);
        if (modo == attesa) {
            col->addWidget(statoQuery(s.liste, area), 0, Qt::AlignCenter);
        } else if (modo == senzaListe) {
            const auto tema = TesselFlowTheme::of(this);
            QVBoxLayout *c = nullptr;
            QWidget *card = cardProfilo(area, &c);
            c->addWidget(testoProfilo(
                QStringLiteral("Questa azienda non ha ancora la configurazione (doc liste): la "
                               "crea l'Amministratore in «Gestione gruppo aziende»."),
                tema->bodyMedium(), card, QStringLiteral("profilo_senza_liste")));
            col->addWidget(card);
        } else {
            // Card and panel are children of the area and are destroyed with it.
            m_datore = new CardDatoreLavoro(m_aziendaScelta, area);
            col->addWidget(m_datore);
            m_pannello = new PannelloProfilo(m_aziendaScelta, area);
            col->addWidget(m_pannello);
        }
        // Placed right after the head, and so before the closing stretch.
        m_colonna->insertWidget(m_colonna->indexOf(m_testa) + 1, area);
        m_impostazioni = area;
        m_impostazioniDi = chiave;
    }
    // Runs at each redraw in this mode, for new and kept widgets alike; this is how later
    // snapshots reach the card and the panel.
    if (modo == conListe && m_datore && m_pannello) {
        const ListeRecord &liste = s.liste.dati->first();
        m_datore->impostaDati(liste, s.persone);
        // Training documents and people are passed even if their reads have not delivered yet, so
        // contiProfilo has to cope with missing rows. The day is taken in Rome time, so the counts
        // do not depend on the time zone of the machine.
        m_pannello->impostaDati(liste,
                                contiProfilo(s.formazione.dati, m_aziendaScelta,
                                             core::romeDate(core::clock().now()), s.persone.dati));
    }
}

} // namespace orv
