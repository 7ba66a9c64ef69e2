/*
 * Lists the assignments of consultants with filters by role and company, and sends the changes
 * made to them. The constructor starts ricarica, which awaits carica, stores the outcome in m_dati
 * or m_errore and calls ridisegna; that rebuilds the whole panel through pannello and riga. The
 * buttons of a row open a dialog first, then pass their arguments to esegui, which calls the
 * backend, shows the outcome and reloads on success. Coroutines that touch the page after an await
 * check a guarded pointer first, since the page may have been closed meanwhile. scelte and
 * riprendiScelte carry the filters and the scroll place over to a new page.
 */
#include "amministrazione/gestione_incarichi_page.h"
#include "amministrazione/consulenti/aperture_consulente.h"

#include "amministrazione/consulenti/dialoghi_incarichi.h"
#include "amministrazione/pezzi_gestore.h"
#include "app_state/app_state.h"
#include "backend/backend.h"
#include "backend/schema/util/firestore_util.h"
#include "components/accesso_menu/accesso_menu.h"
#include "components/elenco_aziende/elenco_aziende.h"
#include "components/navigazione/componenti_condivisi.h"
#include "components/navigazione/menu_bottom.h"
#include "components/navigazione/testo_con_stile.h"
#include "custom_code/actions/mostra_esito_cf.h"
#include "platform/core/clock.h"
#include "platform/ui/messages.h"
#include "tessel_flow/router/nav.h"
#include "tessel_flow/theme/tessel_flow_theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace orv {

namespace {

const QColor kChipScelto(0xFDEFC2);

// Makes the labels of this page. Plain text format keeps names and emails that contain markup
// characters literal, and a `pt` of 0 leaves the default font size.
QLabel *testo(const QString &t, QWidget *parent, const QString &nome = {}, bool grassetto = false,
              std::optional<QColor> colore = std::nullopt, int pt = 0) {
    auto *l = new QLabel(t, parent);
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(true);
    QFont f = l->font();
    f.setBold(grassetto);
    if (pt > 0)
        f.setPointSize(pt);
    l->setFont(f);
    if (colore)
        l->setStyleSheet(QStringLiteral("color: %1;").arg(colore->name()));
    if (!nome.isEmpty())
        l->setObjectName(nome);
    return l;
}

// A rounded box that runs `azione` when clicked.
class Tasto : public RiquadroNav {
public:
    Tasto(QColor fondo, std::function<void()> azione, QWidget *parent)
        : RiquadroNav(parent)
        , m_azione(std::move(azione)) {
        riempimento = fondo;
        bordo = Qt::black;
        spessoreBordo = 1;
        raggi = CornerRadii::all(14);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    // The action often redraws the page and so replaces this very box. That works because
    // ridisegna defers the deletion, which keeps m_azione alive until its call returns.
    void mouseReleaseEvent(QMouseEvent *) override {
        if (m_azione)
            m_azione();
    }

private:
    std::function<void()> m_azione;
};

// Used both for filters and for the actions of a row. A chosen chip differs in fill and in bold
// text, and the "scelto" property exposes the same state to code outside.
Tasto *chip(const QString &etichetta, bool scelto, std::function<void()> azione, QWidget *parent,
            const QString &nome, const QString &icona = {}) {
    auto *t = new Tasto(scelto ? kChipScelto : QColor(Qt::white), std::move(azione), parent);
    t->setObjectName(nome);
    t->setProperty("scelto", scelto);
    auto *h = new QHBoxLayout(t);
    h->setContentsMargins(10, 4, 10, 4);
    h->setSpacing(4);
    if (!icona.isEmpty())
        h->addWidget(iconaWidget(FFIcon{icona, 16, QColor(Qt::black)}, t));
    h->addWidget(testo(etichetta, t, {}, scelto));
    return t;
}

// The chips in rows that wrap every few entries.
QWidget *righeDiChip(const QList<QWidget *> &chips, QWidget *parent, int perRiga = 4) {
    // Needs `perRiga` above 0. With six chips and 4 per row, i = 0 and i = 4 open a row, which
    // gives rows of 4 and 2; the test holds at i = 0, so `riga` is set before its first use.
    auto *box = new QWidget(parent);
    auto *col = new QVBoxLayout(box);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(6);
    QHBoxLayout *riga = nullptr;
    for (int i = 0; i < chips.size(); ++i) {
        if (i % perRiga == 0) {
            riga = new QHBoxLayout();
            riga->setSpacing(6);
            col->addLayout(riga);
        }
        chips[i]->setParent(box);
        riga->addWidget(chips[i]);
    }
    // The stretch is added once the rows are complete, as it has to come after the last chip to
    // push them to the left.
    for (int i = 0; i < col->count(); ++i)
        if (auto *r = qobject_cast<QHBoxLayout *>(col->itemAt(i)->layout()))
            r->addStretch(1);
    return box;
}

// Null and missing values become an empty text, so callers need only isEmpty to choose their own
// wording.
QString testoDato(const ResultMap &r, const QString &chiave) {
    const QVariant v = r.value(chiave);
    return isNullValue(v) ? QString() : v.toString();
}

} // namespace

GestioneIncarichiPage::GestioneIncarichiPage(QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("gestione_incarichi_page"));
    const auto tema = TesselFlowTheme::of(this);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, tema->grayBgV2());
    setPalette(pal);
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    // Access is decided once, when the page is built. Without it m_scroll stays null and nothing
    // is loaded; ridisegna, scelte and riprendiScelte test that pointer and return early.
    m_ammesso = haMansionePersonaleCorrente();
    if (!m_ammesso) {
        QLabel *l = testoConStile(QStringLiteral("Pagina riservata all'ufficio del personale"),
                                  tema->bodyLarge(), this);
        l->setObjectName(QStringLiteral("pagina_riservata"));
        l->setAlignment(Qt::AlignCenter);
        col->addWidget(l, 1);
        col->addWidget(new BarraMenuPagina(QStringLiteral("quadro"), this));
        return;
    }
    col->addWidget(
        barraPagina(QStringLiteral("Gestione incarichi"), this, QStringLiteral("indietro")));
    m_scroll = new QScrollArea(this);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->viewport()->setAutoFillBackground(false);
    col->addWidget(m_scroll, 1);
    col->addWidget(new BarraMenuPagina(QStringLiteral("quadro"), this));
    ridisegna();
    // The task is dropped but keeps running: a QCoro task starts at once and does not need its
    // handle to finish.
    static_cast<void>(ricarica());
}

// Reads one after the other the assignments, the candidates, the register and the user's own
// lists, and ends at the first failure, so a result is either complete or an error. It uses no
// member of the page, which is why it needs no check after its awaits.
QCoro::Task<core::Result<DatiPannello>> GestioneIncarichiPage::carica() {
    const ResultMap elenca{{QStringLiteral("azione"), QStringLiteral("elenca")}};
    QCoro::Task<ResultMap> primo = chiamaGestisciIncarichi(elenca);
    const ResultMap incarichi = co_await std::move(primo);
    if (!incarichi.isSuccess()) {
        const QString e = testoDato(incarichi, QStringLiteral("error"));
        // The backend's text wins over the fixed one. An error "x" reaches the screen as
        // "Impossibile leggere gli incarichi: Exception: x", the first part being added by
        // ridisegna.
        co_return core::Error{
            QStringLiteral("failed"),
            QStringLiteral("Exception: ") +
                (e.isEmpty() ? QStringLiteral("Lettura degli incarichi non riuscita") : e)};
    }
    const ResultMap richiesta{{QStringLiteral("azione"), QStringLiteral("candidati")}};
    QCoro::Task<ResultMap> secondo = chiamaGestisciIncarichi(richiesta);
    const ResultMap candidati = co_await std::move(secondo);
    if (!candidati.isSuccess()) {
        const QString e = testoDato(candidati, QStringLiteral("error"));
        co_return core::Error{
            QStringLiteral("failed"),
            QStringLiteral("Exception: ") +
                (e.isEmpty() ? QStringLiteral("Lettura degli studi non riuscita") : e)};
    }
    DatiPannello dati;
    dati.incarichi = incarichiDa(incarichi);
    dati.candidati = candidatiDa(candidati);
    // Used further down to keep the names of studios out of the companies offered for an
    // assignment.
    const QStringList studi = studiDa(candidati);

    QueryOptions registro;
    registro.queryBuilder = [](db::Query q) { return q.orderBy("azienda"); };
    QCoro::Task<core::Result<QList<AziendePubblicheRecord>>> lettura =
        queryAziendePubblicheRecordOnce(registro);
    const core::Result<QList<AziendePubblicheRecord>> aziende = co_await std::move(lettura);
    if (!aziende.ok())
        co_return aziende.error();

    const std::optional<UsersRecord> utente = currentUserRecord();
    // Without a user record this is an empty name, and the query and the perimeter below are then
    // worked out with it.
    const QString propria = utente ? utente->azienda() : QString();
    QueryOptions propriaListe;
    propriaListe.queryBuilder = [propria](db::Query q) {
        return q.where("azienda", db::Op::Equal, db::Value(propria));
    };
    propriaListe.singleRecord = true;
    QCoro::Task<core::Result<QList<ListeRecord>>> letturaListe = queryListeRecordOnce(propriaListe);
    const core::Result<QList<ListeRecord>> liste = co_await std::move(letturaListe);
    if (!liste.ok())
        co_return liste.error();
    // No lists for the company is not an error: the perimeter is then computed with an empty
    // group.
    const QStringList gruppo =
        liste.value().isEmpty() ? QStringList() : liste.value().first().aziendeGrup();
    // The choice of companies depends on the user's own company, its group and the management
    // level, together with the register and the predefined companies of the app state. The order
    // returned is kept.
    for (const QString &nome :
         nomiAziendeNelPerimetro(propria, gruppo, utente ? utente->livelloGestione() : QString(),
                                 aziende.value(), FFAppState::instance().aziendePredefinite)) {
        if (!studi.contains(nome))
            dati.aziende << nome;
    }
    co_return dati;
}

namespace {

// What scelte packs into its std::any. The type is local to this file, so other code can store and
// hand back the value but not look inside.
struct ScelteIncarichi {
    std::optional<QString> figura;
    std::optional<QString> azienda;
    std::optional<GestioneIncarichiPage::RigaInCima> inCima;
};

// Must match the object name given in riga, because scelte recognises the rows by it.
const QString kPrefissoRiga = QStringLiteral("incarico_");

} // namespace

// Remembers the place as a row plus an offset rather than as a bare scroll value. With rows at
// 120, 200 and 280 and the bar at 230, the row at 200 is chosen with an offset of 30.
std::any GestioneIncarichiPage::scelte() const {
    ScelteIncarichi s{m_filtroFigura, m_filtroAzienda, m_inCima};
    // Still on its way back to a row (its data not read yet): that row.
    if (s.inCima || !m_scroll || !m_dati || !m_scroll->widget())
        return s;
    // The row at the top of the view (the lowest starting at or above it), by
    // its key: rows added or removed above it do not move the place.
    const QWidget *corpo = m_scroll->widget();
    const int valore = m_scroll->verticalScrollBar()->value();
    // At the top there is nothing to remember, and without inCima the new page simply starts
    // there.
    if (valore <= 0)
        return s;
    // Starts below 0 so that a row at y = 0 can still win. If the view begins above the first row,
    // none qualifies and inCima stays empty.
    int migliore = -1;
    for (const QWidget *w : corpo->findChildren<QWidget *>()) {
        if (!w->objectName().startsWith(kPrefissoRiga))
            continue;
        // The rows sit inside the panel, not directly in the body, so their own y would lack the
        // panel's offset.
        const int y = w->mapTo(corpo, QPoint()).y();
        if (y <= valore && y > migliore) {
            migliore = y;
            s.inCima = RigaInCima{w->objectName(), valore - y};
        }
    }
    return s;
}

// Takes back a value made by scelte. A value of another type, or a page without access, leaves
// everything unchanged.
void GestioneIncarichiPage::riprendiScelte(const std::any &scelte) {
    const auto *s = std::any_cast<ScelteIncarichi>(&scelte);
    if (!s || !m_scroll)
        return;
    m_filtroFigura = s->figura;
    m_filtroAzienda = s->azienda;
    // Applies the filters at once. The place has to wait, because a page just opened has no rows
    // to scroll to yet.
    ridisegna();
    if (!s->inCima)
        return;
    // The panel reaches its height once the assignments are read and laid out;
    // the user scrolling first wins.
    m_inCima = s->inCima;
    // Both connections use the page as their context, which lets a single disconnect end the pair,
    // and which also ends them when the page is destroyed.
    QScrollBar *barra = m_scroll->verticalScrollBar();
    connect(barra, &QScrollBar::rangeChanged, this, [this] {
        // Once the rows have their place in the laid-out panel.
        QMetaObject::invokeMethod(this, &GestioneIncarichiPage::riportaInCima,
                                  Qt::QueuedConnection);
    });
    // actionTriggered comes from the user's scrolling and not from setValue, so the jump in
    // riportaInCima does not cancel itself.
    connect(barra, &QScrollBar::actionTriggered, this, [this, barra] {
        m_inCima.reset();
        disconnect(barra, nullptr, this, nullptr);
    });
}

// May run several times, once for each change of the range, and keeps m_inCima until the place can
// be reached. While the data are missing it returns and leaves the connections in force.
void GestioneIncarichiPage::riportaInCima() {
    if (!m_inCima || !m_dati || !m_scroll || !m_scroll->widget())
        return;
    QScrollBar *barra = m_scroll->verticalScrollBar();
    const QWidget *corpo = m_scroll->widget();
    const auto *riga = corpo->findChild<QWidget *>(m_inCima->riga);
    if (riga) {
        // The inverse of scelte: a row now at 360 with an offset of 30 gives 390, wherever the row
        // was before.
        const int valore = riga->mapTo(corpo, QPoint()).y() + m_inCima->scarto;
        // The bar would cut a larger value down to its maximum and the place would be lost, so the
        // next change of range tries again.
        if (barra->maximum() < valore)
            return; // not laid out to its full height yet
        barra->setValue(valore);
    }
    // Reached, or the row is gone (the view stays at the top).
    m_inCima.reset();
    // Without this, later changes of the panel's height would go on calling this method for
    // nothing.
    disconnect(barra, nullptr, this, nullptr);
}

// Loads everything again and redraws twice, first to show that a load is running and then with its
// outcome. Data from an earlier load stay on screen meanwhile.
QCoro::Task<void> GestioneIncarichiPage::ricarica() {
    QPointer<GestioneIncarichiPage> self(this);
    m_caricamento = true;
    m_errore.reset();
    ridisegna();
    QCoro::Task<core::Result<DatiPannello>> lettura = carica();
    const core::Result<DatiPannello> esito = co_await std::move(lettura);
    if (!self)
        co_return;
    // A failed reload leaves the old m_dati in place, and ridisegna shows the error text only when
    // there are no data at all.
    if (esito.ok())
        m_dati = esito.value();
    else
        m_errore = esito.error().message.isEmpty() ? esito.error().code : esito.error().message;
    m_caricamento = false;
    ridisegna();
}

// Builds a whole new body from the members, so a change of state needs no more than setting the
// member and calling this. Without access there is no scroll area and nothing to draw.
void GestioneIncarichiPage::ridisegna() {
    if (!m_scroll)
        return;
    auto *corpo = new QWidget;
    corpo->setObjectName(QStringLiteral("corpo_incarichi"));
    auto *col = new QVBoxLayout(corpo);
    col->setContentsMargins(16, 16, 16, 16);
    col->setSpacing(10);
    if (!m_dati && m_errore) {
        QLabel *l = testo(QStringLiteral("Impossibile leggere gli incarichi: ") + *m_errore, corpo,
                          QStringLiteral("errore_caricamento"));
        l->setAlignment(Qt::AlignCenter);
        col->addStretch(1);
        col->addWidget(l);
        col->addStretch(1);
    } else if (!m_dati) {
        col->addStretch(1);
        col->addWidget(attesaGestore(corpo));
        col->addStretch(1);
    } else {
        col->addWidget(pannello(corpo));
        col->addStretch(1);
    }
    // takeWidget hands the old body over instead of leaving it to setWidget, which would delete it
    // at once, together with the chip whose click may be running right now.
    QWidget *vecchio = m_scroll->takeWidget();
    if (vecchio) {
        vecchio->hide();
        vecchio->deleteLater();
    }
    corpo->setAutoFillBackground(false);
    m_scroll->setWidget(corpo);
    // The indicator is a child of the scroll area, not of the body, so it does not go away with
    // the old body and has to be removed here.
    if (m_attesa) {
        m_attesa->hide();
        m_attesa->deleteLater();
        m_attesa = nullptr;
    }
    if (m_dati && m_caricamento) {
        // A small indicator over the panel's top right corner while reloading.
        m_attesa = attesaGestore(m_scroll, QStringLiteral("ricarica_in_corso"));
        m_attesa->setFixedSize(18, 18);
        // Leaves 12 pixels on the right: in an area 400 wide the indicator covers 370 to 388.
        m_attesa->move(m_scroll->width() - 30, 8);
        m_attesa->show();
        m_attesa->raise();
    }
}

// Builds the panel from top to bottom: the button for a new assignment, the filters, then the
// rows. It dereferences m_dati, so it may be called only when there are data.
QWidget *GestioneIncarichiPage::pannello(QWidget *parent) {
    const auto tema = TesselFlowTheme::of(this);
    auto *box = new QWidget(parent);
    box->setObjectName(QStringLiteral("pannello_incarichi"));
    auto *col = new QVBoxLayout(box);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(10);
    QPointer<GestioneIncarichiPage> self(this);

    auto *nuovo = new Tasto(
        tema->whiteBgV2(),
        [self] {
            if (self)
                static_cast<void>(self->nuovo());
        },
        box);
    nuovo->setObjectName(QStringLiteral("nuovo_incarico"));
    auto *nh = new QHBoxLayout(nuovo);
    nh->setContentsMargins(14, 10, 14, 10);
    nh->addWidget(testo(QStringLiteral("+ Nuovo incarico"), nuovo, {}, true));
    col->addWidget(nuovo);

    QList<QWidget *> figure;
    figure << chip(
        QStringLiteral("Tutte le figure"), !m_filtroFigura,
        [self] {
            // A click on the filter already in force does nothing, which spares a full redraw. The
            // other filter chips make the same check.
            if (self && self->m_filtroFigura) {
                self->m_filtroFigura.reset();
                self->ridisegna();
            }
        },
        box, QStringLiteral("figura_tutte"));
    for (const QString &f : figureAssegnabili())
        figure << chip(
            etichettaFigura(f), m_filtroFigura == f,
            [self, f] {
                if (self && self->m_filtroFigura != f) {
                    self->m_filtroFigura = f;
                    self->ridisegna();
                }
            },
            box, QStringLiteral("figura_") + f);
    col->addWidget(righeDiChip(figure, box));

    // Collected from all the assignments rather than the filtered ones, so choosing a company does
    // not remove the chips of the others.
    QSet<QString> tutte;
    for (const Incarico &i : m_dati->incarichi)
        for (const QString &a : i.aziende)
            tutte.insert(a);
    QStringList aziende(tutte.begin(), tutte.end());
    // A QSet has no fixed order; unsorted, the chips could change places from one redraw to the
    // next.
    aziende.sort();
    // With fewer than two companies a filter would have nothing to tell apart.
    if (aziende.size() >= 2) {
        QList<QWidget *> chips;
        chips << chip(
            QStringLiteral("Tutte le aziende"), !m_filtroAzienda,
            [self] {
                if (self && self->m_filtroAzienda) {
                    self->m_filtroAzienda.reset();
                    self->ridisegna();
                }
            },
            box, QStringLiteral("azienda_tutte"));
        for (const QString &a : aziende)
            chips << chip(
                a, m_filtroAzienda == a,
                [self, a] {
                    if (self && self->m_filtroAzienda != a) {
                        self->m_filtroAzienda = a;
                        self->ridisegna();
                    }
                },
                box, QStringLiteral("azienda_") + a);
        col->addWidget(righeDiChip(chips, box));
    }

    // One instant serves the sorting and every row, so an assignment that expires during the
    // drawing cannot be sorted by one state and coloured by another.
    const QDateTime adesso = core::clock().now();
    const QList<Incarico> righe = ordinaIncarichi(
        filtraIncarichi(righeDaMostrare(m_dati->incarichi), m_filtroAzienda, m_filtroFigura),
        adesso);
    if (righe.isEmpty()) {
        // Tells a list that is really empty, where the advice is to create the first assignment,
        // from one emptied by the filters.
        QLabel *vuoto =
            testo(m_dati->incarichi.isEmpty()
                      ? QStringLiteral("Nessun incarico: comincia da «+ Nuovo incarico».")
                      : QStringLiteral("Nessun incarico con questi filtri."),
                  box, QStringLiteral("nessun_incarico"));
        vuoto->setAlignment(Qt::AlignCenter);
        col->addWidget(vuoto);
    }
    for (const Incarico &i : righe)
        col->addWidget(riga(i, adesso, box));
    return box;
}

// Builds the box of one assignment. The actions capture a copy of it, because a reload can replace
// m_dati and the row while a dialog is still open.
QWidget *GestioneIncarichiPage::riga(const Incarico &i, const QDateTime &adesso, QWidget *parent) {
    const auto tema = TesselFlowTheme::of(this);
    auto *r = new RiquadroNav(parent);
    // The id makes the name a stable key: scelte stores it and riportaInCima looks the row up by
    // it on another page.
    r->setObjectName(QStringLiteral("incarico_") + i.incaricoId);
    r->riempimento = coloreStatoRiga(statoRiga(i, adesso));
    r->bordo = Qt::black;
    r->spessoreBordo = 1;
    r->raggi = CornerRadii::all(12);
    auto *c = new QVBoxLayout(r);
    c->setContentsMargins(14, 10, 14, 10);
    c->setSpacing(4);
    auto *prima = new QHBoxLayout();
    prima->addWidget(testo(i.nome, r, {}, true), 1);
    prima->addWidget(testo(etichettaFigura(i.figura), r));
    c->addLayout(prima);
    // An invitation not yet accepted shows the email instead of the studio; with neither, the line
    // is left out.
    if (i.invitoDaAccettare)
        c->addWidget(testo(QStringLiteral("invito da accettare · ") + i.email, r, {}, false,
                           tema->secondaryText()));
    else if (!i.studio.isEmpty())
        c->addWidget(testo(i.studio, r, {}, false, tema->secondaryText()));
    if (!i.aziende.isEmpty()) {
        auto *pill = new QHBoxLayout();
        pill->setSpacing(6);
        for (const QString &a : i.aziende) {
            auto *p = new RiquadroNav(r);
            p->riempimento = Qt::white;
            p->bordo = Qt::black;
            p->spessoreBordo = 1;
            p->raggi = CornerRadii::all(10);
            auto *ph = new QHBoxLayout(p);
            ph->setContentsMargins(8, 2, 8, 2);
            ph->addWidget(testo(a, p, {}, false, std::nullopt, 9));
            pill->addWidget(p);
        }
        pill->addStretch(1);
        c->addLayout(pill);
    }
    // The pieces are appended in a fixed order, giving for instance state, start, nomination and
    // reason. The reason appears only on a revoked assignment, even if another one carries it.
    QString stato = etichettaStato(i, adesso) + QStringLiteral(" · dal ") + giornoIt(i.dal);
    if (i.nominaIl)
        stato += QStringLiteral(" · nomina ") + giornoIt(i.nominaIl);
    if (!i.motivo.isEmpty() && i.stato == QLatin1String("revocato"))
        stato += QStringLiteral(" · ") + etichettaMotivo(i.motivo);
    c->addWidget(testo(stato, r, QStringLiteral("stato_") + i.incaricoId));
    // A closed assignment is for reading only and gets no buttons, not even the one for what was
    // opened.
    if (!i.aperto())
        return r;
    auto *azioni = new QHBoxLayout();
    azioni->setSpacing(6);
    QPointer<GestioneIncarichiPage> self(this);
    // Also offered on an assignment in another state as long as it has no nomination date, so the
    // date can still be recorded.
    if (i.stato == QLatin1String("in_attesa") || !i.nominaIl)
        azioni->addWidget(chip(
            QStringLiteral("Nomina"), false,
            [self, i] {
                if (self)
                    static_cast<void>(self->nomina(i));
            },
            r, QStringLiteral("nomina_") + i.incaricoId, QStringLiteral("check_circle")));
    // An extension needs an end to move. An active assignment with a nomination but no end date
    // gets neither this chip nor the one above, only the last two.
    if (i.stato == QLatin1String("attivo") && i.al && !i.al->isEmpty())
        azioni->addWidget(chip(
            QStringLiteral("Proroga"), false,
            [self, i] {
                if (self)
                    static_cast<void>(self->proroga(i));
            },
            r, QStringLiteral("proroga_") + i.incaricoId, QStringLiteral("event_available")));
    azioni->addWidget(chip(
        QStringLiteral("Revoca"), false,
        [self, i] {
            if (self)
                static_cast<void>(self->revoca(i));
        },
        r, QStringLiteral("revoca_") + i.incaricoId, QStringLiteral("cancel")));
    azioni->addWidget(chip(
        QStringLiteral("Cosa ha aperto"), false,
        [self, i] {
            if (self)
                static_cast<void>(self->aperture(i));
        },
        r, QStringLiteral("aperture_") + i.incaricoId, QStringLiteral("history")));
    azioni->addStretch(1);
    c->addLayout(azioni);
    return r;
}

// Common path of the four writes. The arguments are taken by value because a coroutine keeps its
// parameters in its frame, where they outlive the caller's variables across the await.
QCoro::Task<void>
GestioneIncarichiPage::esegui(ResultMap argomenti, QString messaggio,
                              std::function<std::optional<QString>(const ResultMap &)> daDati) {
    QPointer<GestioneIncarichiPage> self(this);
    ++m_scritture;
    QCoro::Task<ResultMap> chiamata = chiamaGestisciIncarichi(argomenti);
    const ResultMap risultato = co_await std::move(chiamata);
    // The counter below is a member, so it too may be touched only after this check.
    if (!self)
        co_return;
    --m_scritture;
    const ResultMap dati = datiRisultato(risultato);
    QString successo = messaggio;
    // Runs before success is tested, so `daDati` must cope with data that lack its keys. When it
    // returns nothing, `messaggio` stays.
    if (daDati) {
        if (const std::optional<QString> t = daDati(dati))
            successo = *t;
    }
    mostraEsitoCF(this, risultato, successo, QStringLiteral("Errore: {error}"));
    // Only a successful write changes what the list shows. The reload is not awaited, so the
    // caller ends without waiting for the new data.
    if (risultato.isSuccess())
        static_cast<void>(ricarica());
}

QCoro::Task<void> GestioneIncarichiPage::nuovo() {
    // The dialog is filled from m_dati, so before the first successful load the button has no
    // effect.
    if (!m_dati)
        co_return;
    QPointer<GestioneIncarichiPage> self(this);
    QCoro::Task<std::optional<ResultMap>> dialogo =
        apriNuovoIncarico(this, m_dati->candidati, m_dati->aziende);
    const std::optional<ResultMap> mappa = co_await std::move(dialogo);
    if (!self || !mappa)
        co_return;
    ResultMap argomenti{{QStringLiteral("azione"), QStringLiteral("crea")}};
    // The fields of the dialog go to the backend under the keys the dialog gave them, next to the
    // action name.
    for (const ResultMap::Entry &e : mappa->entries())
        argomenti.insert(e.first, e.second);
    const QString email = testoDato(*mappa, QStringLiteral("email"));
    // Chooses the message from the answer: no invitation gives the short text, an invitation with
    // emailInviata names the address, and one without it reports an invitation already open. The
    // email is captured by copy, as the answer arrives later.
    std::function<std::optional<QString>(const ResultMap &)> daDati =
        [email](const ResultMap &dati) -> std::optional<QString> {
        if (dati.value(QStringLiteral("invito")).toBool() != true)
            return QStringLiteral("Incarico creato");
        if (dati.value(QStringLiteral("emailInviata")).toBool())
            return QStringLiteral("Incarico creato: invito con il codice inviato a ") + email;
        return QStringLiteral("Incarico creato: ") + email +
               QStringLiteral(" ha già un invito aperto");
    };
    QCoro::Task<void> scrittura = esegui(argomenti, QStringLiteral("Incarico creato"), daDati);
    co_await std::move(scrittura);
}

// Opens the date dialog without a starting date, unlike proroga. Closing it without a choice sends
// nothing.
QCoro::Task<void> GestioneIncarichiPage::nomina(Incarico incarico) {
    QPointer<GestioneIncarichiPage> self(this);
    QCoro::Task<std::optional<QDate>> dialogo =
        apriDataIncarico(this, QStringLiteral("Data della nomina firmata"), std::nullopt);
    const std::optional<QDate> giorno = co_await std::move(dialogo);
    if (!self || !giorno)
        co_return;
    const ResultMap argomenti{{QStringLiteral("azione"), QStringLiteral("nomina")},
                              {QStringLiteral("incaricoId"), incarico.incaricoId},
                              {QStringLiteral("nominaIl"), giornoIso(*giorno)}};
    QCoro::Task<void> scrittura =
        esegui(argomenti, QStringLiteral("Nomina registrata: incarico attivo"));
    co_await std::move(scrittura);
}

QCoro::Task<void> GestioneIncarichiPage::proroga(Incarico incarico) {
    QPointer<GestioneIncarichiPage> self(this);
    // Starts from the current end, which riga has checked to be present before offering this
    // action.
    QCoro::Task<std::optional<QDate>> dialogo =
        apriDataIncarico(this, QStringLiteral("Proroga: nuova fine"), incarico.al);
    const std::optional<QDate> giorno = co_await std::move(dialogo);
    if (!self || !giorno)
        co_return;
    const ResultMap argomenti{{QStringLiteral("azione"), QStringLiteral("proroga")},
                              {QStringLiteral("incaricoId"), incarico.incaricoId},
                              {QStringLiteral("al"), giornoIso(*giorno)}};
    QCoro::Task<void> scrittura = esegui(argomenti, QStringLiteral("Incarico prorogato"));
    co_await std::move(scrittura);
}

QCoro::Task<void> GestioneIncarichiPage::revoca(Incarico incarico) {
    QPointer<GestioneIncarichiPage> self(this);
    QCoro::Task<std::optional<std::pair<QString, QStringList>>> dialogo =
        apriRevocaIncarico(this, incarico.aziende);
    const std::optional<std::pair<QString, QStringList>> scelta = co_await std::move(dialogo);
    if (!self || !scelta)
        co_return;
    const ResultMap argomenti{{QStringLiteral("azione"), QStringLiteral("revoca")},
                              {QStringLiteral("incaricoId"), incarico.incaricoId},
                              {QStringLiteral("motivo"), scelta->first},
                              {QStringLiteral("aziende"), scelta->second}};
    // Compares the two sizes only, which relies on the dialog returning companies of this
    // assignment without repeats. With A and B chosen out of three, the message reads "Incarico
    // revocato su A, B".
    const QString messaggio =
        scelta->second.size() == incarico.aziende.size()
            ? QStringLiteral("Incarico revocato")
            : QStringLiteral("Incarico revocato su ") + scelta->second.join(QStringLiteral(", "));
    QCoro::Task<void> scrittura = esegui(argomenti, messaggio);
    co_await std::move(scrittura);
}

// Only reads, so it does not go through esegui: no reload follows and m_scritture is left alone.
// The lookup uses the person's uid, not the id of the assignment, so it is not tied to this row.
QCoro::Task<void> GestioneIncarichiPage::aperture(Incarico incarico) {
    QPointer<GestioneIncarichiPage> self(this);
    QCoro::Task<core::Result<RiassuntoAperture>> lettura = leggiAperture(incarico.uid);
    const core::Result<RiassuntoAperture> riassunto = co_await std::move(lettura);
    if (!self)
        co_return;
    if (!riassunto.ok()) {
        ui::showMessage(this, QStringLiteral("Errore: ") + riassunto.error().message);
        co_return;
    }
    QCoro::Task<void> dialogo = apriAperture(this, incarico.nome, riassunto.value());
    co_await std::move(dialogo);
}

} // namespace orv
