/*
 * Lets the user pick a company and edit the group of companies in its settings document, or create
 * that document when it is missing, next to the panel on who may use Sibe. The page listens to the
 * company register and to the settings of each company opened, and redraws the selector and the
 * body when answers arrive. The body keeps the unsaved group as a draft and reaches the server
 * only through two callbacks owned by the page. Those calls run one at a time behind a busy flag
 * that both parts display. Entering creates the layouts before subscribing, and leaving drops the
 * subscriptions and the pointers into the content.
 */
#include "amministrazione/gestione_liste_page.h"

#include "amministrazione/amministrazione_server.h"
#include "amministrazione/gestione_liste/pannello_sibe/pannello_sibe.h"
#include "app_state/app_state.h"
#include "backend/backend.h"
#include "components/elenco_aziende/elenco_aziende.h"
#include "components/navigazione/flow_layout.h"
#include "components/navigazione/stato_query.h"
#include "custom_code/actions/mostra_esito_cf.h"
#include "tessel_flow/theme/tessel_flow_theme.h"
#include "tessel_flow/widgets/tessel_flow_drop_down.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace orv {

namespace {

const QString kPiePagina = QStringLiteral(
    "Orario 7–16, pausa 12–13, giorno da 8 ore, cluster 30′, snap 5′ — poi modificabili dal "
    "pannello orari");

QString tra(const QString &azienda) {
    return QStringLiteral("\"") + azienda + QStringLiteral("\"");
}

// Empties a slot and resets the caller's pointer, which is why it is taken by reference. The
// widget is hidden at once but deleted later, because this can run from a signal of the widget
// itself or of one of its children.
void svuota(QVBoxLayout *posto, QWidget *&w) {
    if (!w)
        return;
    posto->removeWidget(w);
    w->hide();
    w->deleteLater();
    w = nullptr;
}

} // namespace

// --- The body ---------------------------------------------------------------

GestioneListeBody::GestioneListeBody(QString azienda, PannelloSibe *pannello, Salva salva,
                                     Crea crea, QWidget *parent)
    : QWidget(parent)
    , m_azienda(std::move(azienda))
    , m_salva(std::move(salva))
    , m_crea(std::move(crea)) {
    setObjectName(QStringLiteral("corpo_gruppo"));
    const auto tema = TesselFlowTheme::of(this);
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(14);
    // Only this slot is refilled by a redraw. The Sibe card below it is built once and keeps its
    // state.
    m_posto = new QVBoxLayout();
    m_posto->setContentsMargins(0, 0, 0, 0);
    col->addLayout(m_posto);
    auto *sibe = new CardGestore(this);
    sibe->setObjectName(QStringLiteral("card_sibe"));
    sibe->colonna()->addWidget(testoGestore(QStringLiteral("Chi può usare Sibe"),
                                            tema->titleMedium().override({.fontWeight = 700}),
                                            sibe));
    // The panel arrives without a parent; from here on the card owns it and deletes it.
    pannello->setParent(sibe);
    sibe->colonna()->addWidget(pannello);
    col->addWidget(sibe);
    // A change of the company to add rebuilds the card, which is how the "Aggiungi" button becomes
    // enabled. Code that sets this value during a redraw must therefore block its signals.
    connect(&m_aggiungi, &FormFieldNotifier::valueChanged, this, [this] { ridisegna(); });
}

// Takes the latest names, record and busy state. The draft is reset only when the document's path
// changes: a newer version of the same document, or a change of the busy flag, leaves unsaved
// edits alone. When a missing document is created the path goes from empty to a real one, so the
// draft is loaded then.
void GestioneListeBody::imposta(const QStringList &nomi, const std::optional<ListeRecord> &record,
                                bool occupato) {
    m_nomi = nomi;
    m_record = record;
    m_occupato = occupato;
    const QString documento = record ? record->reference().path() : QString();
    if (m_documento != documento) {
        m_documento = documento;
        sincronizza();
    }
    ridisegna();
}

// Loads the draft from the record and makes sure the company belongs to its own group: for company
// A with a stored group of B and C, the draft is A, B, C.
void GestioneListeBody::sincronizza() {
    m_gruppo = m_record ? m_record->aziendeGrup() : QStringList{m_azienda};
    if (!m_gruppo.contains(m_azienda))
        m_gruppo.prepend(m_azienda);
    // Without the block, clearing the choice would trigger a redraw of its own, just before the
    // one imposta makes anyway.
    const QSignalBlocker muto(&m_aggiungi);
    m_aggiungi.setValue(std::nullopt);
}

void GestioneListeBody::ridisegna() {
    svuota(m_posto, m_interno);
    // A company without a record gets the card that offers to create it, otherwise the group
    // editor.
    m_interno = m_record ? cardGruppo(this) : cardMancante(this);
    m_posto->addWidget(m_interno);
}

QWidget *GestioneListeBody::cardMancante(QWidget *parent) {
    const auto tema = TesselFlowTheme::of(parent);
    auto *card = new CardGestore(parent, tema->alertV2());
    card->setObjectName(QStringLiteral("card_mancante"));
    QVBoxLayout *c = card->colonna();
    auto *titolo = new QHBoxLayout();
    titolo->addWidget(
        iconaWidget(FFIcon{QStringLiteral("warning_amber"), 22, tema->alertV2()}, card));
    titolo->addWidget(testoGestore(QStringLiteral("Configurazione mancante"),
                                   tema->titleMedium().override({.fontWeight = 700}), card),
                      1);
    c->addLayout(titolo);
    c->addWidget(testoGestore(
        QStringLiteral("Questa azienda non ha il documento di configurazione: il pannello orari "
                       "resta vuoto e il calcolo ore va in errore finché non viene creato."),
        tema->bodyMedium(), card));
    // The button holds its own copy of the callback, so the click does not need to go through this
    // object.
    const Crea crea = m_crea;
    FFButtonWidget *b = bottoneGestore(
        QStringLiteral("Crea con valori standard"),
        [crea]() -> QCoro::Task<void> { co_await crea(); }, card, QStringLiteral("crea_doc"));
    // Rebuilt while its call runs: the new copy shows that call busy.
    b->setBusy(m_occupato);
    c->addWidget(b);
    QLabel *nota = notaGestore(kPiePagina, card);
    nota->setAlignment(Qt::AlignCenter);
    c->addWidget(nota);
    return card;
}

QWidget *GestioneListeBody::cardGruppo(QWidget *parent) {
    const auto tema = TesselFlowTheme::of(parent);
    auto *card = new CardGestore(parent);
    card->setObjectName(QStringLiteral("card_gruppo"));
    QVBoxLayout *c = card->colonna();
    c->addWidget(testoGestore(QStringLiteral("Aziende del gruppo"),
                              tema->titleMedium().override({.fontWeight = 700}), card));
    c->addWidget(
        notaGestore(QStringLiteral("Perimetro visibile a Quadri e HR di questa azienda"), card));
    auto *chips = new QWidget(card);
    auto *flow = new FlowLayout(chips, 6, 6);
    flow->setContentsMargins(0, 0, 0, 0);
    // One chip for each company in the draft. The page's own company has a different colour and no
    // remove button, which keeps it in its own group.
    for (const QString &nome : m_gruppo) {
        auto *chip = new RiquadroNav(chips);
        chip->setObjectName(QStringLiteral("chip_") + nome);
        chip->riempimento = nome == m_azienda ? QColor(0xFB, 0xE3, 0x8B) : QColor(0xF3, 0xF0, 0xE8);
        chip->raggi = CornerRadii::all(15);
        chip->setMinimumHeight(30);
        auto *r = new QHBoxLayout(chip);
        r->setContentsMargins(12, 2, nome == m_azienda ? 12 : 4, 2);
        r->setSpacing(2);
        r->addWidget(testoGestore(nome, tema->bodyMedium(), chip));
        if (nome != m_azienda) {
            TesselFlowIconButton::Settings s;
            s.icon = FFIcon{QStringLiteral("close"), 16, tema->secondaryText()};
            s.buttonSize = 24;
            s.borderRadius = 12;
            auto *x = new TesselFlowIconButton(
                s,
                [this, nome]() -> QCoro::Task<void> {
                    // Changes only the draft; nothing reaches the server until the save button is
                    // pressed.
                    m_gruppo.removeAll(nome);
                    // Redrawn once the click has finished with this button.
                    m_ridisegnoDopo.chiedi();
                    co_return;
                },
                chip);
            x->setObjectName(QStringLiteral("rimuovi_") + nome);
            r->addWidget(x);
        }
        flow->addWidget(chip);
    }
    c->addWidget(chips);

    // Only companies not yet in the draft can be added: with names A, B, C and a draft of A and C,
    // just B is offered. When none is left, the whole row is omitted.
    QStringList mancanti;
    for (const QString &nome : m_nomi) {
        if (!m_gruppo.contains(nome))
            mancanti << nome;
    }
    if (!mancanti.isEmpty()) {
        auto *riga = new QWidget(card);
        riga->setObjectName(QStringLiteral("riga_aggiungi"));
        auto *r = new QHBoxLayout(riga);
        r->setContentsMargins(0, 0, 0, 0);
        DropDownStyle stile;
        stile.hintText = QStringLiteral("Aggiungi azienda…");
        stile.textStyle = tema->bodyMedium();
        stile.height = 44;
        stile.borderWidth = 1;
        stile.borderColor = QColor(0xC9, 0xC6, 0xBE);
        // The chosen name may have left the list since the last draw, for instance because it was
        // just added to the group. It is cleared with signals blocked, because valueChanged would
        // start another redraw while this card is still being built.
        if (m_aggiungi.value() && !mancanti.contains(*m_aggiungi.value())) {
            const QSignalBlocker muto(&m_aggiungi);
            m_aggiungi.setValue(std::nullopt);
        }
        auto *scelta = TesselFlowDropDown<QString>::single(&m_aggiungi, mancanti, std::nullopt, {},
                                                           stile, riga);
        scelta->setObjectName(QStringLiteral("aggiungi_azienda"));
        r->addWidget(scelta, 1);
        FFButtonWidget *aggiungi = bottoneGestore(
            QStringLiteral("Aggiungi"),
            [this]() -> QCoro::Task<void> {
                if (!m_aggiungi.value())
                    co_return;
                // The name is added before the choice is cleared. Clearing it triggers the redraw,
                // which must already find the new company in the draft, and the value would no
                // longer be there to read.
                m_gruppo << *m_aggiungi.value();
                m_aggiungi.setValue(std::nullopt);
            },
            riga, QStringLiteral("aggiungi"), false);
        // Read once at build time; it stays right because each change of the choice rebuilds the
        // card.
        aggiungi->setEnabled(m_aggiungi.value().has_value());
        r->addWidget(aggiungi);
        c->addWidget(riga);
    }

    const Salva salva = m_salva;
    FFButtonWidget *b = bottoneGestore(
        QStringLiteral("SALVA MODIFICHE"),
        [this, salva]() -> QCoro::Task<void> {
            if (!m_record)
                co_return;
            // The call gets a copy of the draft, so edits made while it runs do not change what is
            // being saved.
            const QStringList copia = m_gruppo;
            QCoro::Task<void> salvataggio = salva(copia);
            co_await std::move(salvataggio);
        },
        card, QStringLiteral("salva_gruppo"));
    b->setBusy(m_occupato);
    c->addWidget(b);
    QLabel *nota = notaGestore(QStringLiteral("Le modifiche passano dalla verifica server (solo "
                                              "Amministratore) e finiscono nel registro modifiche"),
                               card);
    nota->setAlignment(Qt::AlignCenter);
    c->addWidget(nota);
    return card;
}

// --- The page ---------------------------------------------------------------

GestioneListePage::GestioneListePage(std::optional<QString> azienda, QWidget *parent)
    : PaginaGestore(QStringLiteral("Gestione gruppo aziende"), true, parent)
    , m_parametro(std::move(azienda)) {
    setObjectName(QStringLiteral("gestione_liste_page"));
    // A parameter that is missing or only spaces counts as no company; one is then picked when the
    // register answers.
    m_azienda = m_parametro.value_or(QString()).trimmed();
    avviaGestore();
}

GestioneListePage::~GestioneListePage() = default;

QStringList GestioneListePage::nomi() const {
    return nomiAziende(m_registro, FFAppState::instance().aziendePredefinite, m_azienda);
}

void GestioneListePage::entra() {
    auto *corpo = new QWidget;
    auto *col = new QVBoxLayout(corpo);
    col->setContentsMargins(16, 16, 16, 16);
    col->setSpacing(14);
    m_postoScelta = new QVBoxLayout();
    col->addLayout(m_postoScelta);
    m_postoCorpo = new QVBoxLayout();
    col->addLayout(m_postoCorpo);
    col->addStretch(1);
    // The new content holds none of the old widgets, so the pointers are reset before the first
    // redraw tries to remove what they point to.
    m_rigaScelta = nullptr;
    m_corpoMostrato = nullptr;
    m_body = nullptr;
    m_aziendaBody.clear();
    mostra(corpo);

    // The callbacks below can fire after the page is gone; the guarded pointer is then null and
    // they do nothing.
    QPointer<GestioneListePage> self(this);
    QueryOptions opzioni;
    opzioni.queryBuilder = [](db::Query q) {
        return q.orderBy(db::FieldPath(QStringLiteral("azienda")));
    };
    m_sottoscrizioneRegistro = queryAziendePubblicheRecord(opzioni).subscribe(
        [self](const QList<AziendePubblicheRecord> &registro) {
            if (!self)
                return;
            self->m_registro = registro;
            self->registroArrivato();
        },
        [self](const core::StreamError &) {
            // A failure leaves the register as it was but still counts as an answer, so the page
            // does not wait forever for a company to open.
            if (self)
                self->registroArrivato();
        });
    // A company that is already known does not wait for the register: its settings are requested
    // at once.
    if (!m_azienda.isEmpty())
        apriListe(m_azienda);
    ridisegnaScelta();
    ridisegnaCorpo();
}

void GestioneListePage::registroArrivato() {
    // The opening company is chosen once, with the register's first answer
    // (or its failure, then from the fallback names), and never revisited.
    if (!m_registroArrivato && m_azienda.isEmpty()) {
        // Without a signed-in user's record the choice starts from an empty company name.
        const std::optional<UsersRecord> utente = currentUserRecord();
        m_azienda = aziendaDiApertura(utente ? utente->azienda() : QString(), nomi());
        if (!m_azienda.isEmpty())
            apriListe(m_azienda);
    }
    // Set after the choice above, which must run only once, and before the redraws, where the body
    // uses it to tell "no company at all" from "still waiting".
    m_registroArrivato = true;
    ridisegnaScelta();
    ridisegnaCorpo();
}

void GestioneListePage::esci() {
    // The subscriptions go first, the register's here and those of the settings with the map's
    // entries. The selected company is kept, so entering again opens the same one.
    m_sottoscrizioneRegistro = {};
    m_registroArrivato = false;
    m_liste.clear();
    // The content goes with the reserved text: nothing may draw into it.
    m_postoScelta = nullptr;
    m_postoCorpo = nullptr;
    m_rigaScelta = nullptr;
    m_corpoMostrato = nullptr;
    m_body = nullptr;
    m_aziendaBody.clear();
}

// Opens the settings of a company once. Later visits find the entry in the map and reuse its live
// subscription and last record.
void GestioneListePage::apriListe(const QString &azienda) {
    if (m_liste.count(azienda))
        return;
    auto stato = std::make_unique<StatoListe>();
    QPointer<GestioneListePage> self(this);
    QueryOptions opzioni;
    opzioni.queryBuilder = [azienda](db::Query q) {
        return q.where(db::FieldPath(QStringLiteral("azienda")), db::Op::Equal, db::Value(azienda));
    };
    opzioni.singleRecord = true;
    // The map takes ownership, but the object stays at the same heap address, so the callbacks can
    // hold this pointer. The entry is stored before subscribing, so a callback that fires at once
    // already finds it when it redraws the body.
    StatoListe *s = stato.get();
    m_liste[azienda] = std::move(stato);
    s->sottoscrizione = queryListeRecord(opzioni).subscribe(
        [self, s](const QList<ListeRecord> &records) {
            if (!self)
                return;
            // An empty answer is a valid one: it marks the state as answered with no record, and
            // the body then offers to create the document.
            s->risposto = true;
            s->record =
                records.isEmpty() ? std::nullopt : std::optional<ListeRecord>(records.first());
            // The redraw looks up the selected company, so an answer for another one is stored
            // without replacing what is on screen.
            self->ridisegnaCorpo();
        },
        [self, s](const core::StreamError &) {
            if (!self)
                return;
            // An error after a first answer does not hide the body, because the answered flag
            // stays set and is checked first.
            s->fallito = true;
            self->ridisegnaCorpo();
        });
}

void GestioneListePage::scegli(const QString &azienda) {
    if (azienda == m_azienda)
        return;
    m_azienda = azienda;
    // The settings are requested before the redraws, so the body finds an entry for the new
    // company: either its cached record or a waiting state.
    apriListe(azienda);
    ridisegnaScelta();
    ridisegnaCorpo();
}

void GestioneListePage::ridisegnaScelta() {
    if (!m_postoScelta)
        return;
    const QStringList lista = nomi();
    {
        // Signals are blocked because this only brings the selector in line with the page; it is
        // not a choice by the user.
        const QSignalBlocker muto(&m_scelta);
        m_scelta.setValue(m_azienda.isEmpty() ? std::nullopt : std::optional<QString>(m_azienda));
    }
    const bool uguale = m_rigaScelta && lista == m_nomiScelta;
    if (uguale) {
        auto *d = m_rigaScelta->findChild<DropDownBox *>(QStringLiteral("aziendaDropDown"));
        // With the same names and the same enabled state the existing list is kept. It is
        // repainted by hand, because the value above was set without a signal.
        if (d && d->isEnabled() == !m_occupato) {
            d->update();
            return;
        }
    }
    m_nomiScelta = lista;
    svuota(m_postoScelta, m_rigaScelta);
    const auto tema = TesselFlowTheme::of(this);
    auto *riga = new QWidget(m_postoScelta->parentWidget());
    auto *col = new QVBoxLayout(riga);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(4);
    col->addWidget(notaGestore(QStringLiteral("Azienda"), riga));
    DropDownStyle stile;
    stile.hintText = QStringLiteral("Azienda");
    stile.textStyle = tema->bodyMedium();
    stile.height = 44;
    stile.borderWidth = 1;
    stile.borderColor = QColor(0xC9, 0xC6, 0xBE);
    stile.disabled = m_occupato;
    QPointer<GestioneListePage> self(this);
    auto *d = TesselFlowDropDown<QString>::single(
        &m_scelta, lista, std::nullopt,
        [self](const std::optional<QString> &nome) {
            // The choice is handled from the event loop, since changing company can replace this
            // very drop-down while its callback is still running. The name is copied for the
            // delayed call, and the page is checked again when that call runs.
            if (self && nome)
                QMetaObject::invokeMethod(
                    self,
                    [self, n = *nome] {
                        if (self)
                            self->scegli(n);
                    },
                    Qt::QueuedConnection);
        },
        stile, riga);
    // The lookup at the top of this method finds the drop-down by this name, so the two must stay
    // the same.
    d->setObjectName(QStringLiteral("aziendaDropDown"));
    d->setEnabled(!m_occupato);
    col->addWidget(d);
    m_postoScelta->addWidget(riga);
    m_rigaScelta = riga;
}

// Does nothing outside the page's active time, when the slot is null. Otherwise it updates the
// body, shows a placeholder or builds a new body, depending on the state of the selected company.
void GestioneListePage::ridisegnaCorpo() {
    if (!m_postoCorpo)
        return;
    const auto it = m_liste.find(m_azienda);
    StatoListe *s = it == m_liste.end() ? nullptr : it->second.get();
    const bool pronto = s && s->risposto;
    // The body is kept as long as it belongs to the same company, because rebuilding it would lose
    // the unsaved group.
    if (pronto && m_body && m_aziendaBody == m_azienda) {
        m_body->imposta(nomi(), s->record, m_occupato);
        return;
    }
    svuota(m_postoCorpo, m_corpoMostrato);
    m_body = nullptr;
    m_aziendaBody.clear();
    QWidget *parent = m_postoCorpo->parentWidget();
    if (!pronto) {
        QWidget *attesa = nullptr;
        // The order matters: a failed read shows the error, an empty name once the register has
        // answered means there is no company to show, and anything else is still waiting.
        if (s && s->fallito)
            attesa = new ErroreLettura(parent);
        else if (m_azienda.isEmpty() && m_registroArrivato)
            attesa = notaGestore(QString(), parent); // no company at all
        else
            attesa = attesaGestore(parent);
        m_postoCorpo->addWidget(attesa);
        m_corpoMostrato = attesa;
        return;
    }
    QPointer<GestioneListePage> self(this);
    // Created without a parent on purpose for the body, whose constructor takes it over.
    auto *pannello = new PannelloSibe(m_azienda);
    m_body = new GestioneListeBody(
        m_azienda, pannello,
        [self](QStringList gruppo) -> QCoro::Task<void> {
            if (self) {
                QCoro::Task<void> salvataggio = self->salvaAzienda(gruppo);
                co_await std::move(salvataggio);
            }
        },
        [self]() -> QCoro::Task<void> {
            if (self)
                co_await self->creaDoc();
        },
        parent);
    m_aziendaBody = m_azienda;
    m_body->imposta(nomi(), s->record, m_occupato);
    m_postoCorpo->addWidget(m_body);
    m_corpoMostrato = m_body;
}

QCoro::Task<void> GestioneListePage::salvaAzienda(QStringList gruppo) {
    // The company is fixed before the call, so the request and its message refer to the same one
    // even if the selection changes.
    const QString azienda = m_azienda;
    const QString testo =
        QStringLiteral("Configurazione di ") + tra(azienda) + QStringLiteral(" salvata");
    std::function<QCoro::Task<core::Status>()> chiamata = [azienda, gruppo]() {
        return salvaGruppoAzienda(azienda, gruppo);
    };
    QCoro::Task<bool> salvataggio = chiamaCF(std::move(chiamata), testo);
    co_await std::move(salvataggio);
}

// Only starts the creation. The new record reaches the body through the open subscription, which
// then swaps the warning card for the group editor.
QCoro::Task<void> GestioneListePage::creaDoc() {
    const QString azienda = m_azienda;
    const QString testo = QStringLiteral("Configurazione di ") + tra(azienda) +
                          QStringLiteral(" creata coi valori standard");
    std::function<QCoro::Task<core::Status>()> chiamata = [azienda]() {
        return creaDocAzienda(azienda);
    };
    QCoro::Task<bool> creazione = chiamaCF(std::move(chiamata), testo);
    co_await std::move(creazione);
}

// Runs one server call at a time and returns whether it succeeded. A second request made during
// the first returns false at once, without a message.
QCoro::Task<bool> GestioneListePage::chiamaCF(std::function<QCoro::Task<core::Status>()> chiamata,
                                              QString testoSuccesso) {
    if (m_occupato)
        co_return false;
    QPointer<GestioneListePage> self(this);
    // The flag is raised before the redraws, so that the selector and the body are drawn as busy
    // before the call starts. The draft is not lost, since the body is only updated.
    m_occupato = true;
    ridisegnaScelta();
    ridisegnaCorpo();
    QCoro::Task<core::Status> compito = chiamata();
    const core::Status esito = co_await std::move(compito);
    // The page may have been destroyed while the call was running. Nothing of it may be touched
    // before this check; the call itself has finished all the same.
    if (!self)
        co_return false;
    mostraEsitoCF(this, esito, testoSuccesso, QStringLiteral("Errore: {error}"));
    // Lowered on success and on failure alike, and before the redraws that make the controls
    // usable again.
    m_occupato = false;
    ridisegnaScelta();
    ridisegnaCorpo();
    co_return esito.ok();
}

} // namespace orv
