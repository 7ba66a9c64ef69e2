/*
 * Draws the frame around a page of requests: title, header row with the company selector, a body
 * made by the page's own builder, and the bottom bar. Choices and counts live in the page model;
 * handlers change them and call aggiorna, which compares keys with those last drawn and swaps just
 * the parts that differ. Decisions on requests pass through decidi, which asks, calls, reports and
 * refreshes the count. Work that waits holds guarded pointers, since the page may be deleted
 * meanwhile. The rest serves the bodies: a list of cards with its waiting and error states, a
 * tabbed view, and a section fed by a company's lists document.
 */
#include "time_quadri/cornice_quadri.h"

#include "auth/auth_user_stream_widget.h"
#include "auth/base_auth_user_provider.h"
#include "auth/firebase_user_provider.h"
#include "backend/backend.h"
#include "componenti_a/componenti/bs/b_slista_dipendenti_v/b_slista_dipendenti_v_widget.h"
#include "componenti_a/componenti/componenti_time/quadri_time/dropdown_aziende_pending.h"
#include "components/accesso_menu/accesso_menu.h"
#include "components/elenco_aziende/elenco_aziende.h"
#include "components/multiazienda/account_collegati.h"
#include "components/navigazione/componenti_condivisi.h"
#include "components/navigazione/menu_bottom.h"
#include "components/navigazione/righe_a_turni.h"
#include "components/navigazione/stato_query.h"
#include "components/navigazione/testo_con_stile.h"
#include "custom_code/actions/conta_pending.h"
#include "custom_code/actions/mostra_esito_cf.h"
#include "tessel_flow/router/nav.h"
#include "tessel_flow/theme/tessel_flow_theme.h"
#include "tessel_flow/widgets/tessel_flow_button_tab_bar.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayoutItem>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace orv {

namespace {

// The longest turn spent making cards: half the loading stall allowed.
constexpr std::chrono::milliseconds kTurnoSchede{25};

// Empty when nobody is signed in, so callers can build keys and queries without testing for a
// user.
QString aziendaPropria() {
    const std::optional<UsersRecord> utente = currentUserRecord();
    return utente ? utente->azienda() : QString();
}

} // namespace

CorniceQuadri::CorniceQuadri(PaginaQuadri pagina, ModelloPaginaQuadri *modello, QWidget *parent)
    : QWidget(parent)
    , m_pagina(std::move(pagina))
    , m_modello(modello) {
    setObjectName(QStringLiteral("cornice_quadri"));
    const auto theme = TesselFlowTheme::of(this);
    m_colonna = new QVBoxLayout(this);
    m_colonna->setContentsMargins(18, 30, 18, 8);
    m_colonna->setSpacing(12);

    auto *titolo = new QWidget(this);
    auto *lt = new QVBoxLayout(titolo);
    lt->setContentsMargins(0, 0, 0, 0);
    lt->setSpacing(4);
    lt->addWidget(iconaWidget(m_pagina.icona, titolo), 0, Qt::AlignHCenter);
    auto *testoTitolo = testoConStile(m_pagina.titolo, theme->headlineMedium(), titolo);
    testoTitolo->setObjectName(QStringLiteral("titolo_pagina"));
    testoTitolo->setAlignment(Qt::AlignCenter);
    lt->addWidget(testoTitolo);
    m_colonna->addWidget(titolo);

    QPointer<CorniceQuadri> self(this);
    // Plain widgets hold the places of header, body and bar in the column, because sostituisci can
    // only swap a widget that is already in the layout.
    m_intestazione = new QWidget(this);
    m_colonna->addWidget(m_intestazione);

    m_corpo = new QWidget(this);
    m_colonna->addWidget(m_corpo, 1);

    m_postoBarra = new QWidget(this);
    m_colonna->addWidget(m_postoBarra);

    // Start-up: the tab controllers, then the count and the linked accounts
    // after the first frame, and one more redraw.
    m_modello->creaTabController();
    // The controllers are walked by index up to the first missing one, so the model's indexes must
    // have no gaps. A change of tab redraws because the body's key may depend on it.
    for (int v = 0; m_modello->tabController(v); ++v)
        connect(m_modello->tabController(v), &ui::TabController::indexChanged, this, [self](int) {
            if (self)
                self->aggiorna();
        });
    QTimer::singleShot(0, this, [self] {
        if (self)
            eseguiAzione(
                [self]() -> QCoro::Task<void> {
                    if (self)
                        co_await self->caricaIniziale();
                },
                "CorniceQuadri");
    });
    QTimer::singleShot(0, this, [self] {
        if (self)
            self->aggiorna();
    });
    aggiorna();
    // Subscribed last: the callback ends in aggiorna, which needs the column and its three places
    // to exist.
    m_sottoscrizioneUtente =
        authenticatedUserStream().subscribe([self](const std::optional<UsersRecord> &) {
            if (self)
                self->seguiUtenteCorrente();
        });
}

CorniceQuadri::~CorniceQuadri() {
    // Dropped first, while the members used by its callback are still alive.
    m_sottoscrizioneUtente.reset();
}

// A press on a bare part of the page takes the focus from a field inside it; fields outside the
// page keep theirs.
void CorniceQuadri::mousePressEvent(QMouseEvent *event) {
    if (QWidget *campo = QApplication::focusWidget(); campo && isAncestorOf(campo))
        campo->clearFocus();
    QWidget::mousePressEvent(event);
}

void CorniceQuadri::seguiUtenteCorrente() {
    // Signed out: the page is about to go; nothing is asked for nobody.
    if (!currentUserRecord())
        return;
    // Address and company together form the identity, so a change of either is noticed. On the
    // first call m_utente is still unset and nothing is reset, which leaves restored choices in
    // place.
    const QString utente = currentUserEmail() + QLatin1Char('|') + aziendaPropria();
    if (m_utente && *m_utente != utente) {
        if (m_utente->section(QLatin1Char('|'), 0, 0) != currentUserEmail()) {
            // Another person's choices.
            m_modello->aziendaScelta.reset();
            m_modello->idUtenteScelto.reset();
        }
        // Another own company: the choices stay while the chosen company is
        // still among the user's, known once the new group is read.
        m_aziendeMie.reset();
    }
    m_utente = utente;
    aggiorna();
}

// Drops a chosen company that is no longer among the user's own or linked ones. It can judge only
// when both lists are known, and either may arrive last, so both caricaIniziale and
// costruisciRigaAziende call it; until then the choice stays.
void CorniceQuadri::lasciaAziendaNonPiuMia() {
    if (!m_collegatiNoti || !m_aziendeMie || !m_modello->aziendaScelta)
        return;
    QStringList collegate;
    for (const AccountCollegatoInfo &a : m_modello->accountCollegatiInfo)
        collegate << a.azienda;
    if (aziendeDropdown(*m_aziendeMie, collegate).contains(*m_modello->aziendaScelta))
        return;
    m_modello->aziendaScelta.reset();
    // The employee was picked within that company, so the number goes with it.
    m_modello->idUtenteScelto.reset();
    // Possibly from inside the header's builder: redrawn from the event loop.
    QPointer<CorniceQuadri> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self)
            self->aggiorna();
    });
}

// Joins what the header row is built from. An HR member without linked accounts gives "1|hr|"
// followed by address and company; anyone else without them gives "0||" and the same two. The
// chosen company is left out on purpose: including it would rebuild the selector at each choice
// and lose its live counts.
QString CorniceQuadri::chiaveIntestazione() const {
    const bool hr = haMansionePersonaleCorrente();
    const bool visibile = hr || !m_modello->accountCollegatiInfo.isEmpty();
    QStringList parti = {visibile ? QStringLiteral("1") : QStringLiteral("0"),
                         hr ? QStringLiteral("hr") : QString(), currentUserEmail(),
                         aziendaPropria()};
    for (const AccountCollegatoInfo &a : m_modello->accountCollegatiInfo)
        parti << a.email + QLatin1Char('@') + a.azienda;
    return parti.join(QLatin1Char('|'));
}

QCoro::Task<void> CorniceQuadri::caricaIniziale() {
    QPointer<CorniceQuadri> self(this);
    // Address and company are taken before the first wait, so the count is asked for one
    // consistent user.
    const QString email = currentUserEmail();
    const QString azienda = aziendaPropria();
    const int totale = co_await contaPendingPerTipo(QStringLiteral("totale"), email, azienda);
    if (!self)
        co_return;
    m_modello->esitoConteggio = totale;
    m_modello->pendingTotale = totale;
    const QList<AccountCollegatoInfo> collegati = co_await risolviAccountCollegati();
    if (!self)
        co_return;
    // The addresses are noted before the model is overwritten; the comparison further down needs
    // the old list.
    const QStringList prima = accountCollegatiEmail();
    m_modello->accountCollegatiInfo = collegati;
    // Set even when the list comes back empty: "no linked accounts" must differ from "not read
    // yet".
    m_collegatiNoti = true;
    lasciaAziendaNonPiuMia();
    aggiorna();
    // The cards shown meanwhile decided without the linked accounts which
    // requests are the user's: they are made again.
    if (accountCollegatiEmail() != prima) {
        for (ListaSchedeQuadri *lista : m_corpo->findChildren<ListaSchedeQuadri *>())
            lista->rifaiSchede();
    }
}

// Hands a member function to AuthUserStreamWidget as its builder. The builder can be called after
// the frame is gone, in which case it returns an empty widget instead of touching a dead object.
QWidget *CorniceQuadri::seguiUtente(QWidget *(CorniceQuadri::*costruisci)(QWidget *)) {
    QPointer<CorniceQuadri> self(this);
    return new AuthUserStreamWidget(
        [self, costruisci](QWidget *context) -> QWidget * {
            return self ? (self->*costruisci)(context) : new QWidget(context);
        },
        this);
}

// Puts nuovo in the place of vecchio, keeping its stretch in the column, and returns it for the
// caller to store. replaceWidget gives back the old layout item, which the caller owns, hence the
// delete. The old widget is hidden at once but deleted from the event loop, since the call may
// come from one of its own handlers.
QWidget *CorniceQuadri::sostituisci(QWidget *vecchio, QWidget *nuovo) {
    delete m_colonna->replaceWidget(vecchio, nuovo);
    vecchio->hide();
    vecchio->deleteLater();
    return nuovo;
}

void CorniceQuadri::riprendiScelte(const std::any &scelte) {
    // The pointer form of any_cast returns null for choices of another type, and the page then
    // stays as it is.
    const auto *s = std::any_cast<ScelteQuadri>(&scelte);
    if (!s)
        return;
    m_modello->riprendiScelte(*s);
    aggiorna();
}

void CorniceQuadri::aggiorna() {
    // Header row: shown to HR members and users with linked accounts, built
    // again only when what it lists changes; its icons follow the chosen company.
    const QString chiaveTesta = chiaveIntestazione();
    if (chiaveTesta != m_chiaveIntestazione) {
        m_chiaveIntestazione = chiaveTesta;
        // The old row is about to go, so the pointers into it are cleared first.
        // costruisciRigaAziende sets them again, possibly much later, when the lists document
        // arrives.
        m_selettore = nullptr;
        m_iconeAzienda.clear();
        m_intestazione = sostituisci(m_intestazione, rigaIntestazione(this));
    } else if (m_selettore && m_selettore->selezionata() != m_modello->aziendaScelta) {
        // Only the choice changed: the selector keeps its live counts.
        DropdownAziendePending::Ingressi in = m_selettore->ingressi();
        in.selezionata = m_modello->aziendaScelta;
        m_selettore->aggiornaIngressi(std::move(in));
    }
    mostraIconeAzienda();

    const QString chiave = m_pagina.chiaveVista();
    // The body is rebuilt only when its key changes, so a redraw for any other reason keeps the
    // cards and their scroll position.
    if (chiave != m_chiaveCorpo) {
        m_chiaveCorpo = chiave;
        QWidget *nuovo = m_pagina.costruisciVista(chiave, this);
        if (!nuovo)
            nuovo = new QWidget(this);
        // The name is the part of the key before the first bar: "hr|Alfa|12" gives "corpo_hr".
        nuovo->setObjectName(QStringLiteral("corpo_") + chiave.section(QLatin1Char('|'), 0, 0));
        m_corpo = sostituisci(m_corpo, nuovo);
    }

    // Only the step between none and some matters here: going from 3 pending to 2 leaves the bar
    // alone, going from 1 to 0 builds it again.
    const bool rossa = m_modello->pendingTotale >= 1;
    if (m_barraRossa != rossa) {
        m_barraRossa = rossa;
        m_postoBarra = sostituisci(m_postoBarra, seguiUtente(&CorniceQuadri::costruisciBarra));
    }
    update();
}

// The menu colour is fixed when the bar is built, from the same threshold aggiorna uses; the two
// must stay equal or a colour change would not show.
QWidget *CorniceQuadri::costruisciBarra(QWidget *context) {
    const auto theme = TesselFlowTheme::of(this);
    QPointer<CorniceQuadri> self(this);
    MenuBottomParametri p;
    p.modalitaMensa = true;
    p.iconaMensa = FFIcon{QStringLiteral("own3:E807"), 36, QColor(Qt::black)};
    p.iconaHome = FFIcon{QStringLiteral("own1:E800"), 48, QColor(Qt::black)};
    p.azioneSinistra = [self]() -> QCoro::Task<void> {
        if (self) {
            if (AppRouter *router = AppRouter::of(self))
                router->pushNamed(QStringLiteral("mensaHomeV2"));
        }
        co_return;
    };
    p.azioneHome = [self]() -> QCoro::Task<void> {
        if (self) {
            if (AppRouter *router = AppRouter::of(self))
                router->pushNamed(QStringLiteral("timeHomeV2"));
        }
        co_return;
    };
    p.mostraMenu = puoAprireMenuQuadroCorrente();
    p.coloreMenu = m_modello->pendingTotale >= 1 ? theme->redErrorV2() : theme->tealLightV2();
    p.azioneMenu = [self]() -> QCoro::Task<void> {
        if (!self)
            co_return;
        co_await apriMenuQuadroEtc(self, QStringLiteral("quadro"));
        if (self)
            self->aggiorna();
    };
    return new MenuBottomWidget(p, context);
}

// Null while the place still holds the plain widget from the constructor, or while the stream
// widget's child is something other than the bar.
MenuBottomWidget *CorniceQuadri::barra() const {
    auto *w = qobject_cast<AuthUserStreamWidget *>(m_postoBarra);
    return w ? qobject_cast<MenuBottomWidget *>(w->child()) : nullptr;
}

DropdownAziendePending *CorniceQuadri::selettore() const {
    return m_selettore;
}

QWidget *CorniceQuadri::rigaIntestazione(QWidget *context) {
    // This is the same condition as the visible flag in chiaveIntestazione; if they differ, the
    // row can miss the moment to appear or go.
    if (!(haMansionePersonaleCorrente() || !m_modello->accountCollegatiInfo.isEmpty()))
        return new QWidget(context);
    QPointer<CorniceQuadri> self(this);
    // The last function reduces the document to its group of companies, so edits to its other
    // lists do not rebuild the row.
    return conListeAzienda(
        aziendaPropria(),
        [self](const ListeRecord &liste, QWidget *parent) -> QWidget * {
            return self ? self->costruisciRigaAziende(liste, parent) : new QWidget(parent);
        },
        context,
        [](const ListeRecord &liste) { return liste.aziendeGrup().join(QLatin1Char('\n')); });
}

QWidget *CorniceQuadri::costruisciRigaAziende(const ListeRecord &liste, QWidget *parent) {
    auto *riga = new QWidget(parent);
    riga->setObjectName(QStringLiteral("riga_intestazione"));
    auto *l = new QHBoxLayout(riga);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(6);
    QPointer<CorniceQuadri> self(this);

    DropdownAziendePending::Ingressi in;
    // HR members get the whole group and other users just their own company; linked companies
    // travel separately, each with the address of its account.
    in.aziende =
        haMansionePersonaleCorrente() ? liste.aziendeGrup() : QStringList{aziendaPropria()};
    in.tipo = m_pagina.tipoPendenti;
    in.emailUtente = currentUserEmail();
    for (const AccountCollegatoInfo &a : m_modello->accountCollegatiInfo) {
        in.aziendeCollegate << a.azienda;
        in.emailPerAzienda.insert(a.azienda, a.email);
    }
    // Order matters: the user's companies are recorded, then the choice is checked against them,
    // and only then read for the selector, which so never receives a company just dropped.
    m_aziendeMie = in.aziende;
    lasciaAziendaNonPiuMia();
    in.selezionata = m_modello->aziendaScelta;
    in.onChanged = [self](QString azienda) -> QCoro::Task<void> {
        if (self) {
            self->m_modello->aziendaScelta = azienda;
            self->aggiorna();
        }
        co_return;
    };
    in.altezza = 36;
    m_selettore = new DropdownAziendePending(std::move(in), riga);
    l->addWidget(m_selettore, 1);

    {
        auto *persone = new TesselFlowIconButton(
            {.icon = FFIcon{QStringLiteral("group"), 30, QColor(Qt::black)}},
            [self]() -> QCoro::Task<void> {
                if (self)
                    co_await self->scegliDipendente();
            },
            riga);
        persone->setObjectName(QStringLiteral("scegli_dipendente"));
        l->addWidget(persone);
        const QString rotta = m_pagina.rotta;
        // Reloading pushes the page's route again rather than reading anew in this instance.
        auto *ricarica = new TesselFlowIconButton(
            {.icon = FFIcon{QStringLiteral("refresh"), 20, QColor(Qt::black)},
             .borderRadius = 8,
             .buttonSize = 36,
             .borderColor = QColor(Qt::black),
             .borderWidth = 1},
            [self, rotta]() -> QCoro::Task<void> {
                if (self) {
                    if (AppRouter *router = AppRouter::of(self))
                        router->pushNamed(rotta);
                }
                co_return;
            },
            riga);
        ricarica->setObjectName(QStringLiteral("ricarica_pagina"));
        l->addWidget(ricarica);
        m_iconeAzienda = {persone, ricarica};
    }
    // The row may be built long after the last aggiorna, so the icons take their state here as
    // well.
    mostraIconeAzienda();
    return riga;
}

void CorniceQuadri::mostraIconeAzienda() {
    // An empty company name counts as no choice, and both icons stay hidden.
    const bool scelta = m_modello->aziendaScelta && !m_modello->aziendaScelta->isEmpty();
    // The pointers are guarded because the row that owns the icons can be deleted before this list
    // is cleared.
    for (const QPointer<QWidget> &icona : std::as_const(m_iconeAzienda)) {
        if (icona)
            icona->setVisible(scelta);
    }
}

QCoro::Task<void> CorniceQuadri::scegliDipendente() {
    QPointer<CorniceQuadri> self(this);
    const QString azienda = m_modello->aziendaScelta.value_or(QString());
    // The number goes into the model and the redraw follows; the body changes if its key contains
    // the employee, as the one from chiaveVistaHR does.
    const SceltaDipendente onScelta = [self](qint64 numero, QString) -> QCoro::Task<void> {
        if (self) {
            self->m_modello->idUtenteScelto = numero;
            self->aggiorna();
        }
        co_return;
    };
    co_await apriSceltaDipendente(this, azienda, onScelta);
    if (self)
        aggiorna();
}

QCoro::Task<void>
CorniceQuadri::decisioneDiretta(QPointer<QWidget> lista, DecisioneQuadri decisione,
                                std::function<void(const ResultMap &)> memorizza) {
    co_await decidi(lista, std::move(decisione), std::move(memorizza));
}

// Without a requested re-evaluation nothing is asked or called. Otherwise the page itself serves
// as the view, so the outcome can be shown even if no card is at hand.
QCoro::Task<void> CorniceQuadri::decidiSuRivalutazione(bool rivalutazioneRichiesta,
                                                       DecisioneQuadri decisione) {
    if (!rivalutazioneRichiesta)
        co_return;
    const QPointer<QWidget> pagina(this);
    // Deliberately empty: decidi tests it before calling, so the result is not stored.
    const std::function<void(const ResultMap &)> nessuno;
    co_await decidi(pagina, std::move(decisione), nessuno);
}

// Runs one decision from start to end. The view anchors the sheets and messages and is tested
// again after each wait, as is the frame once the call returns. The confirmation comes before
// anything is sent, so refusing it leaves no trace.
QCoro::Task<void> CorniceQuadri::decidi(QPointer<QWidget> vista, DecisioneQuadri decisione,
                                        std::function<void(const ResultMap &)> memorizza) {
    QPointer<CorniceQuadri> self(this);
    if (!vista)
        co_return;
    const bool avanti = co_await confermaSeCrossAccount(vista, decisione.emailDestinatario);
    if (!avanti || !vista)
        co_return;
    // The sheet is closed through its own handle whatever happens meanwhile.
    BSloadingAperto caricamento =
        apriBSloading(vista, decisione.titoloCaricamento, decisione.testoCaricamento);
    const ResultMap esito = co_await decisione.chiama();
    caricamento.chiudi();
    if (!self || !vista)
        co_return;
    // The result is stored first, so that the callback after it and the outcome message find it in
    // place.
    if (memorizza)
        memorizza(esito);
    if (decisione.seAncoraMostrata)
        decisione.seAncoraMostrata();
    mostraEsitoCF(vista, esito, QStringLiteral("Richiesta Completata"),
                  QStringLiteral("Richiesta Fallita: {error}"));
    // The new count is fetched apart, so the redraw below does not wait for it;
    // aggiornaPendingTotale draws again when the number arrives.
    eseguiAzione(
        [self]() -> QCoro::Task<void> {
            if (self)
                co_await self->aggiornaPendingTotale();
        },
        "CorniceQuadri");
    aggiorna();
}

QCoro::Task<void> CorniceQuadri::aggiornaPendingTotale() {
    QPointer<CorniceQuadri> self(this);
    const QString email = currentUserEmail();
    const QString azienda = aziendaPropria();
    const int totale = co_await contaPendingPerTipo(QStringLiteral("totale"), email, azienda);
    if (!self)
        co_return;
    // The redraw turns the bar's colour if the count crossed between 0 and 1.
    m_modello->pendingTotale = totale;
    aggiorna();
}

QStringList CorniceQuadri::accountCollegatiEmail() const {
    QStringList out;
    for (const AccountCollegatoInfo &a : m_modello->accountCollegatiInfo)
        out << a.email;
    return out;
}

// A request can carry two recipient addresses and one match is enough. The answer depends on the
// linked accounts, which are empty until caricaIniziale has read them.
bool CorniceQuadri::rigaIndirizzataAMe(const QString &email1, const QString &email2) const {
    const QStringList collegati = accountCollegatiEmail();
    const QString io = currentUserEmail();
    return eIndirizzatoAMe(collegati, io, email1) || eIndirizzatoAMe(collegati, io, email2);
}

ListaSchedeQuadri::ListaSchedeQuadri(QWidget *parent)
    : QWidget(parent) {
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 4, 0, 4);
    // The stretch keeps the state widget at the top; mostraElenco removes it.
    l->addStretch(1);
    mostraAttesa();
}

// Swaps the widget shown in place of the cards; a null one just clears it. It goes in at index 0,
// above the stretch. The cast relies on the constructor having installed a QVBoxLayout.
void ListaSchedeQuadri::sostituisciStato(QWidget *nuovo, Qt::Alignment allineamento) {
    if (m_stato) {
        m_stato->hide();
        m_stato->deleteLater();
    }
    m_stato = nuovo;
    if (nuovo)
        static_cast<QVBoxLayout *>(layout())->insertWidget(0, nuovo, 0, allineamento);
}

void ListaSchedeQuadri::mostraAttesa() {
    m_attesa = true;
    sostituisciStato(new AttesaStandard(this), Qt::AlignHCenter);
}

void ListaSchedeQuadri::mostraErrore() {
    m_attesa = false;
    sostituisciStato(new ErroreLettura(this));
}

void ListaSchedeQuadri::mostraVuota() {
    m_attesa = false;
    sostituisciStato(nullptr);
}

void ListaSchedeQuadri::mostraElenco(QAbstractItemModel *modello,
                                     ui::LongListView::RowFactory scheda,
                                     ui::LongListView::RowUpdater aggiorna) {
    m_attesa = false;
    // The state widget is only hidden here and is deleted from the event loop. The loop below
    // deletes layout items, which do not own their widgets.
    sostituisciStato(nullptr);
    // The stretch under the spinner goes too: the cards fill the list.
    while (QLayoutItem *resto = layout()->takeAt(0))
        delete resto;
    layout()->setContentsMargins(0, 0, 0, 0);
    m_vista = new ui::LongListView(this);
    m_vista->setObjectName(QStringLiteral("lista_schede") + m_nomeElenco);
    m_vista->setSpacing(12);
    m_vista->setListMargins(QMargins(0, 4, 0, 4));
    m_vista->setEstimatedRowHeight(200);
    // Transparent without a style sheet: a sheet here would style every card's
    // widgets through it, and the cards were slow to build.
    m_vista->setAutoFillBackground(false);
    m_vista->viewport()->setAutoFillBackground(false);
    // A screenful of cards is made in short turns.
    m_vista->setRowFactory(righeATurni(m_vista, std::move(scheda), kTurnoSchede));
    // A changed request's card shows it in place or is built again; the others
    // are left alone.
    m_vista->setRowUpdater([aggiorna = std::move(aggiorna)](QWidget *w, const QModelIndex &i) {
        // An absent updater answers false, just like one that could not show the change in place.
        return aggiorna && aggiorna(w, i);
    });
    // The model is set after the factory and updater, so both are ready when the first rows are
    // asked for.
    m_vista->setModel(modello);
    layout()->addWidget(m_vista);
}

// Nothing to do before mostraElenco: cards made later will already use the current data.
void ListaSchedeQuadri::rifaiSchede() {
    if (m_vista)
        m_vista->remakeRows();
}

QList<QWidget *> ListaSchedeQuadri::schede() const {
    return m_vista ? m_vista->rowWidgets() : QList<QWidget *>();
}

// Company "Alfa" and employee 12 give "hr|Alfa|12"; with neither chosen the key is "hr||". The
// bars stay even around empty parts, so a company alone and an employee alone cannot produce the
// same key.
QString chiaveVistaHR(const std::optional<QString> &azienda, std::optional<qint64> idUtente) {
    const QString id = idUtente ? QString::number(*idUtente) : QString();
    return QStringLiteral("hr|") + azienda.value_or(QString()) + QLatin1Char('|') + id;
}

// The tab bar and the stack follow one controller, so titles and lists must come in the same
// order: tab 1 shows the second list.
QWidget *vistaConSchede(const QStringList &titoli, ui::TabController *controller,
                        const QList<QWidget *> &liste, QWidget *parent) {
    auto *vista = new QWidget(parent);
    auto *l = new QVBoxLayout(vista);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(8);
    const auto theme = TesselFlowTheme::of(parent);
    TesselFlowButtonTabBar::Settings s;
    s.tabs = titoli;
    s.labelStyle = theme->titleSmall();
    s.unselectedLabelStyle = theme->titleSmall();
    s.backgroundColor = theme->primaryBackground();
    auto *barra = new TesselFlowButtonTabBar(s, controller, vista);
    barra->setObjectName(QStringLiteral("barra_schede"));
    l->addWidget(barra, 0, Qt::AlignHCenter);
    auto *pile = new QStackedWidget(vista);
    for (QWidget *lista : liste)
        pile->addWidget(lista);
    // Starting from the controller's index lets a rebuilt view open on the tab that was in use.
    pile->setCurrentIndex(controller ? controller->index() : 0);
    // The stack is the connection's context, so the link ends with it although the controller may
    // live on.
    if (controller)
        QObject::connect(controller, &ui::TabController::indexChanged, pile,
                         [pile](int i) { pile->setCurrentIndex(i); });
    l->addWidget(pile, 1);
    return vista;
}

namespace {

// Holds the subscription of a waiting section.
class SezioneListe : public QWidget {
public:
    using QWidget::QWidget;
    void mostra(QWidget *nuovo) {
        delete layout()->replaceWidget(contenuto, nuovo);
        // replaceWidget passes on the old item's alignment. The spinner was centred, so without
        // this the content would shrink to its own width instead of filling the section.
        layout()->setAlignment(nuovo, Qt::Alignment());
        contenuto->hide();
        contenuto->deleteLater();
        contenuto = nuovo;
    }
    // Kept in the widget so that the reading lasts as long as the section does.
    core::Subscription sottoscrizione;
    QWidget *contenuto = nullptr;
    // True once a result has been drawn; from then on an error no longer replaces the content.
    bool arrivata = false;
    // What the part shows of the document (none: no document).
    std::optional<std::optional<QString>> mostrato;
};

} // namespace

// Returns at once with a spinner and fills the section when the company's document is read, then
// follows its changes. The builder can therefore run several times or not at all, and must not
// count on the caller still being there.
QWidget *conListeAzienda(const QString &azienda,
                         std::function<QWidget *(const ListeRecord &, QWidget *)> costruisci,
                         QWidget *parent, std::function<QString(const ListeRecord &)> mostrato) {
    auto *sezione = new SezioneListe(parent);
    auto *l = new QVBoxLayout(sezione);
    l->setContentsMargins(0, 0, 0, 0);
    sezione->contenuto = new AttesaStandard(sezione);
    l->addWidget(sezione->contenuto, 0, Qt::AlignHCenter);
    QPointer<SezioneListe> guardia(sezione);
    const QString nome = azienda;
    sezione->sottoscrizione =
        queryListeRecord({.queryBuilder =
                              [nome](db::Query q) {
                                  return q.where(db::FieldPath(QStringLiteral("azienda")),
                                                 db::Op::Equal, db::Value(nome));
                              },
                          .singleRecord = true})
            .subscribe(
                [guardia, costruisci, mostrato](const QList<ListeRecord> &liste) {
                    if (!guardia)
                        return;
                    // With a summary function, a document whose summary equals the one shown is
                    // ignored and the widgets keep their state; without it each arrival builds the
                    // content again.
                    if (mostrato) {
                        const std::optional<QString> ora =
                            liste.isEmpty() ? std::nullopt
                                            : std::optional<QString>(mostrato(liste.first()));
                        if (guardia->mostrato == ora)
                            return;
                        guardia->mostrato = ora;
                    }
                    guardia->arrivata = true;
                    QWidget *nuovo =
                        liste.isEmpty() ? new QWidget(guardia) : costruisci(liste.first(), guardia);
                    guardia->mostra(nuovo);
                },
                [guardia](const core::StreamError &) {
                    // A later failure keeps what is shown.
                    if (guardia && !guardia->arrivata)
                        guardia->mostra(new ErroreLettura(guardia));
                });
    return sezione;
}

} // namespace orv
