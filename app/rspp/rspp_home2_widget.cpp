/*
 * Builds the archive page and keeps it up to date while the data changes. The data source signals
 * a change, a zero timer gathers the signals, and aggiorna then either rebuilds the whole body or
 * refreshes only the data row, the pills and the visible list. A rebuild happens when it is
 * forced, when the frame key differs or when the window crosses the wide limit. The search field
 * and the two lists outlive rebuilds, so they are moved out of the old body before it is deleted.
 * The user's choices live in the page model and can be taken out and put back through scelte and
 * riprendiScelte.
 */
#include "rspp/rspp_home2_widget.h"

#include "auth/auth_user_stream_widget.h"
#include "auth/base_auth_user_provider.h"
#include "components/accesso_menu/accesso_menu.h"
#include "components/cucine_aziende/cucine_aziende.h"
#include "components/navigazione/colonna_nav_desktop.h"
#include "components/navigazione/flow_layout.h"
#include "components/navigazione/stato_query.h"
#include "platform/ui/form_keys.h"
#include "rspp/azioni_archivio.h"
#include "tessel_flow/router/nav.h"
#include "tessel_flow/theme/tessel_flow_theme.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <utility>

namespace orv {

namespace {

const QColor kSfondoPagina(0xF3, 0xF0, 0xE8);
// The scope label keeps at least this width beside the pills.
constexpr int kMinimoEtichettaAmbito = 160;

// The action holds the page weakly and its own copy of the route, so running it after the page has
// gone does nothing. It also does nothing when no router is found.
AsyncAction apriRotta(QWidget *pagina, const QString &rotta) {
    QPointer<QWidget> self(pagina);
    return [self, rotta]() -> QCoro::Task<void> {
        if (self) {
            if (AppRouter *router = AppRouter::of(self))
                router->pushNamed(rotta);
        }
        co_return;
    };
}

// The pills of the action line: on one line when there is room, otherwise
// wrapped whole onto more lines; never narrower than the widest pill.
class PilloleAzioni : public QWidget {
public:
    explicit PilloleAzioni(QWidget *parent)
        : QWidget(parent) {
        // The horizontal gap of 8 is repeated in sizeHint; change both together or the one-line
        // width comes out wrong.
        m_flusso = new FlowLayout(this, 8, 6);
        QSizePolicy p(QSizePolicy::Preferred, QSizePolicy::Preferred);
        // Wrapping onto more lines makes the widget taller as it gets narrower, so the parent
        // layout has to ask for the height at a given width.
        p.setHeightForWidth(true);
        setSizePolicy(p);
    }
    // Moves the widgets of `raccolta` here, in order.
    void prendi(QLayout *raccolta) {
        // Taking item 0 until none is left keeps the order. Deleting an item does not delete its
        // widget, and items without a widget, such as stretches, are dropped.
        while (QLayoutItem *item = raccolta->takeAt(0)) {
            if (QWidget *w = item->widget()) {
                // Changing the parent hides a widget, so pills already created under this one are
                // left alone.
                if (w->parentWidget() != this)
                    w->setParent(this);
                m_flusso->addWidget(w);
            }
            delete item;
        }
    }
    bool vuota() const { return m_flusso->count() == 0; }
    void svuota() {
        while (QLayoutItem *item = m_flusso->takeAt(0)) {
            if (QWidget *w = item->widget()) {
                // Deletion waits for the event loop; without hiding, the old pills would stay
                // visible beside the new ones until then.
                w->hide();
                w->deleteLater();
            }
            delete item;
        }
    }
    // The width of all pills on one line: widths 100 and 60 give 100 + 8 + 60 = 168, with the
    // height of the tallest.
    QSize sizeHint() const override {
        int larghezza = 0;
        int altezza = 0;
        for (int i = 0; i < m_flusso->count(); ++i) {
            const QSize s = m_flusso->itemAt(i)->sizeHint();
            larghezza += s.width() + (i > 0 ? 8 : 0);
            altezza = std::max(altezza, s.height());
        }
        return {larghezza, altezza};
    }
    // The widest pill sets the least width: pills of 100 and 60 give 100, at which they wrap onto
    // separate lines.
    QSize minimumSizeHint() const override {
        QSize s;
        for (int i = 0; i < m_flusso->count(); ++i)
            s = s.expandedTo(m_flusso->itemAt(i)->sizeHint());
        return s;
    }

private:
    FlowLayout *m_flusso;
};

} // namespace

// --- Tab body -----------------------------------------------------------------

CorpoScheda::CorpoScheda(QWidget *colonna, QWidget *barra, QWidget *lista, QWidget *parent)
    : QWidget(parent)
    , m_colonna(colonna)
    , m_barra(barra)
    , m_lista(lista) {
    setObjectName(QStringLiteral("corpo_scheda"));
    // Tab goes through the filters, then the list, never back and forth.
    for (QWidget *w : {colonna, barra, lista}) {
        w->setParent(this);
        ui::setTabPanel(w);
    }
    colonna->setFixedWidth(280);
    m_griglia = new QGridLayout(this);
    m_griglia->setContentsMargins(0, 0, 0, 0);
    m_griglia->setSpacing(8);
    // Starts in the narrow arrangement; the first resize event switches it if there is room for
    // the column.
    disponi(false);
}

// Puts either the column beside the list or the bar above it. The one not in use stays a hidden
// child, so switching back builds nothing.
void CorpoScheda::disponi(bool conColonna) {
    m_conColonna = conColonna;
    m_disposto = true;
    for (QWidget *w : {m_colonna, m_barra, m_lista})
        m_griglia->removeWidget(w);
    // A grid remembers stretches after its widgets are removed. Left in place, those of the other
    // arrangement would share out the space wrongly.
    m_griglia->setRowStretch(0, 0);
    m_griglia->setRowStretch(1, 0);
    m_griglia->setColumnStretch(0, 0);
    m_griglia->setColumnStretch(1, 0);
    if (conColonna) {
        m_griglia->addWidget(m_colonna, 0, 0);
        m_griglia->addWidget(m_lista, 0, 1);
        m_griglia->setColumnStretch(1, 1);
        m_griglia->setRowStretch(0, 1);
    } else {
        m_griglia->addWidget(m_barra, 0, 0);
        m_griglia->addWidget(m_lista, 1, 0);
        m_griglia->setColumnStretch(0, 1);
        m_griglia->setRowStretch(1, 1);
    }
    m_colonna->setVisible(conColonna);
    m_barra->setVisible(!conColonna);
}

// Swaps in another filter column and deletes the old one later. The member is exchanged first so
// that disponi places the new widget, and the current arrangement is applied again because it also
// decides whether the column is visible.
void CorpoScheda::sostituisciColonna(QWidget *colonna) {
    QWidget *vecchia = std::exchange(m_colonna, colonna);
    colonna->setParent(this);
    ui::setTabPanel(colonna);
    colonna->setFixedWidth(280);
    m_griglia->removeWidget(vecchia);
    vecchia->hide();
    vecchia->deleteLater();
    disponi(m_conColonna);
}

void CorpoScheda::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    // The grid is laid out again only when the width crosses the limit, not at each resize.
    const bool conColonna = width() >= kLarghezzaColonna;
    if (conColonna != m_conColonna)
        disponi(conColonna);
}

// --- Page ---------------------------------------------------------------------

RsppHome2Widget::RsppHome2Widget(QWidget *parent)
    : RsppHome2Widget(DatiArchivio::sorgentiDatabase(), parent) {}

RsppHome2Widget::RsppHome2Widget(DatiArchivio::Sorgenti sorgenti, QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("RsppHome2"));
    // The model comes first: the scope given to the data source and the search field wrapped
    // further down are both read from it.
    m_modello = createModel<RsppHome2Model>(this);
    // A timer, not a queued call: input and painting go first.
    m_pausa.setSingleShot(true);
    m_pausa.setInterval(0);
    m_pausa.setTimerType(Qt::PreciseTimer);
    connect(&m_pausa, &QTimer::timeout, this, &RsppHome2Widget::passoDopoPausa);
    m_dati = new DatiArchivio(this, std::move(sorgenti));
    m_dati->impostaAmbito(m_modello->ambito);

    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(14, 10, 14, 10);
    m_layout->setSpacing(8);
    m_corpo = new QWidget(this);
    m_layout->addWidget(m_corpo, 1);
    auto *barra = new AuthUserStreamWidget(
        [this](QWidget *context) { return barraInferiore(context); }, this);
    barra->setObjectName(QStringLiteral("posto_barra"));
    m_layout->addWidget(barra);

    m_campoRicerca = new CampoTestoPopup(
        m_modello->ricercaDipendente, QStringLiteral("cerca dipendente o ID"),
        [this](const QString &) { riempiDipendenti(); }, this);
    m_campoRicerca->setObjectName(QStringLiteral("campo_ricerca"));
    // The inner field was hidden when the model created it. From here on only the surrounding
    // popup field is shown or hidden.
    m_campoRicerca->controllo()->show();
    m_campoRicerca->hide();

    creaListe();
    // Connected before avvia so that no change signalled while the reads start is lost.
    connect(m_dati, &DatiArchivio::cambiato, this, &RsppHome2Widget::datiCambiati);
    m_dati->avvia();
    costruisci();
}

namespace {

// What the page keeps of the user's choices while it lies under other pages.
struct ScelteArchivio {
    ScopeRspp ambito;
    int scheda = RsppHome2Model::kSchedaDipendenti;
    FiltriDipendenti filtriDipendenti;
    FiltriDocumenti filtriDocumenti;
    bool archivioAziendaleAperto = false;
    bool nonOperativiAperti = false;
    QString ricerca;
};

} // namespace

// Copies the choices by value, so they stay usable after this page is gone. The scope is taken
// from the data source.
std::any RsppHome2Widget::scelte() const {
    const RsppHome2Model &m = *m_modello;
    return ScelteArchivio{m_dati->ambito(),
                          m.scheda,
                          m.filtriDipendenti,
                          m.filtriDocumenti,
                          m.archivioAziendaleAperto,
                          m.nonOperativiAperti,
                          m.ricercaDipendente ? m.ricercaDipendente->text() : QString()};
}

void RsppHome2Widget::riprendiScelte(const std::any &scelte) {
    // The pointer form of any_cast gives null for an empty value or another type, and the page
    // then keeps its current choices.
    const auto *s = std::any_cast<ScelteArchivio>(&scelte);
    if (!s)
        return;
    RsppHome2Model &m = *m_modello;
    m.scheda = s->scheda;
    m.filtriDipendenti = s->filtriDipendenti;
    m.filtriDocumenti = s->filtriDocumenti;
    m.archivioAziendaleAperto = s->archivioAziendaleAperto;
    m.nonOperativiAperti = s->nonOperativiAperti;
    if (m.ricercaDipendente)
        m.ricercaDipendente->setText(s->ricerca);
    // An unchanged scope is not set again on the data source. The page is redrawn in either case,
    // since tab, filters or folders may differ.
    if (!(s->ambito == m_dati->ambito()))
        scegliAmbito(s->ambito);
    ridisegna();
}

int RsppHome2Widget::badgeDaRivedere() const {
    return m_modello->badgeDaRivedere;
}

RsppHome2Widget::~RsppHome2Widget() {
    // The reads stop before the widgets they redraw go.
    disconnect(m_dati, nullptr, this, nullptr);
}

// True while a redraw is queued or a step is waiting on the timer, so false means that neither has
// work pending.
bool RsppHome2Widget::ridisegnoInAttesa() const {
    return m_ridisegno.inCoda() || m_pausa.isActive();
}

// Starting an active timer would restart it; the test lets many requests in one turn share a
// single timeout.
void RsppHome2Widget::dopoUnaPausa() {
    if (!m_pausa.isActive())
        m_pausa.start();
}

// Does one piece of work per timeout, so input and painting can run between pieces. Rows that have
// arrived go first, then the update, then the missing filter column. With all three pending the
// rows are shown now and the timer is started again for the rest.
void RsppHome2Widget::passoDopoPausa() {
    if (m_righeInArrivo) {
        // The pending rows are taken out before they are shown, so rows set during the call are
        // not overwritten and get a turn of their own.
        mostraDipendenti(*std::exchange(m_righeInArrivo, std::nullopt), true);
    } else if (m_aggiornaDopoPausa) {
        m_aggiornaDopoPausa = false;
        aggiorna();
    } else if (m_corpoSenzaColonna) {
        costruisciColonna();
    }
    if (m_righeInArrivo || m_aggiornaDopoPausa || m_corpoSenzaColonna)
        dopoUnaPausa();
}

void RsppHome2Widget::ridisegna() {
    // Makes the next aggiorna rebuild even if the frame key is unchanged, as it is after a choice
    // that the key does not hold.
    m_ricostruzioneForzata = true;
    m_ridisegno.chiedi();
}

// Unlike ridisegna this forces nothing: aggiorna compares the keys and may refresh single parts.
// Several signals before the timeout end in one update.
void RsppHome2Widget::datiCambiati() {
    m_aggiornaDopoPausa = true;
    dopoUnaPausa();
}

// Gathers what decides between a rebuild and a partial refresh: the data, the scope, the roles on
// offer and the user's name. A value drawn by the frame but left out of the key would go stale
// until the next rebuild.
ChiaveCorniceArchivio RsppHome2Widget::chiaveCornice() const {
    const DatiPaginaArchivio &d = m_dati->dati();
    // The role filter's choices come from the documents: only a loaded scope has them.
    QStringList incarichi;
    if (d.statoCartelle == StatoLettura::consegnata)
        incarichi = incarichiPresentiArchivio(d, m_dati->config().requisiti,
                                              m_dati->config().incarichiPerTutte);
    return chiaveCorniceArchivio(d, m_dati->ambito(), std::move(incarichi),
                                 currentUserDisplayName());
}

void RsppHome2Widget::aggiorna() {
    // Reading the flag also clears it, so one request forces one rebuild and a request made during
    // the rebuild is kept for the next.
    const bool forzata = std::exchange(m_ricostruzioneForzata, false);
    ChiaveCorniceArchivio chiave = chiaveCornice();
    // Without a stored key nothing has been built yet. The width is compared here too because the
    // label and the action line are arranged differently in a wide window.
    if (forzata || !m_chiaveCornice || *m_chiaveCornice != chiave ||
        m_larghaCostruita != finestraLarga()) {
        costruisci(std::move(chiave));
        return;
    }
    aggiornaParti();
}

// Refreshes the parts in place, leaving the chips, the tabs and the filters as they are.
void RsppHome2Widget::aggiornaParti() {
    const DatiPaginaArchivio &d = m_dati->dati();
    // Until the folders are delivered the body shows only the wait or the error, so there are no
    // parts to refresh.
    if (d.statoCartelle != StatoLettura::consegnata)
        return;
    // The data row keeps its referents' reads unless what it shows changed.
    ChiaveRigaDatiArchivio chiaveRiga = chiaveRigaDatiArchivio(d);
    if (m_rigaDati && chiaveRiga != m_chiaveRigaDati) {
        QWidget *vecchia = m_rigaDati;
        QWidget *contenitore = vecchia->parentWidget();
        // The new row is built under the old one's parent and takes its place in the layout.
        // replaceWidget hands back the old layout item, which the caller has to delete.
        QWidget *nuova = rigaDati(contenitore);
        if (QLayout *l = contenitore->layout())
            delete l->replaceWidget(vecchia, nuova);
        vecchia->hide();
        vecchia->deleteLater();
        // A child added to a parent already on screen stays hidden until it is shown.
        nuova->show();
        m_rigaDati = nuova;
        // Stored together with the new row, so the next comparison is against what is on screen.
        m_chiaveRigaDati = std::move(chiaveRiga);
    }
    if (m_pillole)
        riempiPillole(m_pillole);
    // Recomputed whichever tab is shown, as areaSchede does; only the list of the visible tab is
    // then filled.
    m_documentiFiltrati = documentiAziendaliFiltrati(d, m_modello->filtriDocumenti);
    if (m_modello->scheda == RsppHome2Model::kSchedaDipendenti)
        riempiDipendenti();
    else
        riempiDocumenti();
}

bool RsppHome2Widget::finestraLarga() const {
    return LarghezzaMassima::larghezzaVista(this) >= kFinestraLarga;
}

void RsppHome2Widget::mousePressEvent(QMouseEvent *event) {
    // A tap that no control takes drops the keyboard focus.
    if (QWidget *f = QApplication::focusWidget(); f && f->window() == window())
        f->clearFocus();
    QWidget::mousePressEvent(event);
}

void RsppHome2Widget::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    // Resizes come in bursts: the other layout is built once they pause.
    if (m_larghaCostruita && *m_larghaCostruita != finestraLarga()) {
        m_ricostruzioneForzata = true;
        m_aggiornaDopoPausa = true;
        dopoUnaPausa();
    }
}

void RsppHome2Widget::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.fillRect(rect(), kSfondoPagina);
}

void RsppHome2Widget::costruisci() {
    costruisci(chiaveCornice());
}

// Replaces the body. The order matters: note the focus, rescue the widgets that survive, read the
// scroll positions, build, swap, and only then delete the old body.
void RsppHome2Widget::costruisci(ChiaveCorniceArchivio chiave) {
    m_chiaveCornice = std::move(chiave);
    // The pending column belongs to the body about to go; cleared here, costruisciColonna cannot
    // reach into it.
    m_corpoSenzaColonna = nullptr;
    m_modello->ambito = m_dati->ambito();
    m_larghaCostruita = finestraLarga();
    // The search field lives across rebuilds, keeping the focus it had.
    QLineEdit *ricerca = m_modello->ricercaDipendente;
    // Read before the field is hidden, because hiding a widget takes its focus away.
    const bool conFocus = ricerca && ricerca->hasFocus();
    m_campoRicerca->hide();
    // Moved up to the page, or the field would be deleted together with the old body.
    m_campoRicerca->setParent(this);
    // So do the lists, with their rows and where they were scrolled.
    for (QWidget *lista :
         {static_cast<QWidget *>(m_vistaDipendenti), static_cast<QWidget *>(m_vistaDocumenti)}) {
        lista->hide();
        lista->setParent(this);
    }
    // A filter tap or a live update keeps the list and the column where they were.
    QHash<QString, int> posizioni;
    // Positions are kept by object name, which is what ties an old scroll area to the one built in
    // its place. The lists have already been moved out and are not among these.
    for (QScrollArea *s : m_corpo->findChildren<QScrollArea *>())
        posizioni.insert(s->objectName(), s->verticalScrollBar()->value());
    QWidget *nuovo = corpo(this);
    delete m_layout->replaceWidget(m_corpo, nuovo);
    m_corpo->hide();
    m_corpo->deleteLater();
    m_corpo = nuovo;
    m_corpo->show();
    // The new body may not show the field, for example on the documents tab or while waiting, and
    // then the focus is not given back.
    if (conFocus && ricerca->isVisible())
        ricerca->setFocus();
    QPointer<QWidget> corpoNuovo(m_corpo);
    // Put back one turn later: a scroll bar clamps its value to its range, and the range of a new
    // area is known only after it has been laid out. The body is the timer's context, so the call
    // is dropped if that body is deleted first.
    QTimer::singleShot(0, m_corpo, [corpoNuovo, posizioni] {
        if (!corpoNuovo)
            return;
        for (QScrollArea *s : corpoNuovo->findChildren<QScrollArea *>()) {
            const auto it = posizioni.constFind(s->objectName());
            // An area with no counterpart in the old body stays at the top.
            if (it != posizioni.cend())
                s->verticalScrollBar()->setValue(*it);
        }
    });
}

// Builds one of three bodies by the state of the folder reads: the wait indicator, the error, or
// the header, scope box and tab area. Only the last one creates the data row, the pills and the
// tab body.
QWidget *RsppHome2Widget::corpo(QWidget *parent) {
    auto *box = new QWidget(parent);
    box->setObjectName(QStringLiteral("corpo_archivio"));
    auto *l = new QVBoxLayout(box);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(8);
    const DatiPaginaArchivio &d = m_dati->dati();
    if (d.statoCartelle == StatoLettura::inAttesa) {
        l->addStretch();
        l->addWidget(new AttesaStandard(box), 0, Qt::AlignCenter);
        l->addStretch();
        return box;
    }
    // The scope is made of the folders: without them nothing can be shown.
    if (d.statoCartelle == StatoLettura::fallita) {
        l->addWidget(new ErroreLettura(box));
        l->addStretch();
        return box;
    }
    l->addWidget(header(box));
    l->addWidget(boxAmbito(box));
    l->addWidget(areaSchede(box), 1);
    return box;
}

QWidget *RsppHome2Widget::header(QWidget *parent) {
    return wrapWithModel(m_modello->rsppHeaderModel.get(), [&] {
        return new RsppHeaderWidget(currentUserDisplayName(),
                                    apriRotta(this, QStringLiteral("utenteHomeV2")), parent);
    });
}

// --- Scope ----------------------------------------------------------------------

void RsppHome2Widget::scegliAmbito(const ScopeRspp &ambito) {
    m_modello->ambito = ambito;
    m_dati->impostaAmbito(ambito);
}

// Draws the scope as chips that work as toggles. Each chip carries the scope that a tap leads to,
// computed when it is built: tapping an unlit chip selects its folder or company, tapping a lit
// one goes back. The chips are therefore right only for the scope they were built with and have to
// be rebuilt when it changes.
QWidget *RsppHome2Widget::boxAmbito(QWidget *parent) {
    const DatiPaginaArchivio &d = m_dati->dati();
    const ScopeRspp ambito = m_dati->ambito();
    auto *box = new QWidget(parent);
    box->setObjectName(QStringLiteral("box_ambito"));
    auto *l = new QVBoxLayout(box);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(8);

    QPointer<RsppHome2Widget> self(this);
    // The target scope is copied into the action and the page is held weakly, so a tap handled
    // after the page has gone is ignored.
    const auto chip = [self](const QString &nome, const QString &etichetta, bool evidenziato,
                             const ScopeRspp &dopo, QWidget *p) {
        auto *c = new RsppChipWidget(
            etichetta, evidenziato ? kGialloScelta : QColor(Qt::white),
            [self, dopo]() -> QCoro::Task<void> {
                if (self)
                    self->scegliAmbito(dopo);
                co_return;
            },
            p);
        c->setObjectName(nome);
        return c;
    };

    // Upper line: the folder button, then the folder and loose company chips.
    auto *superiore = new QWidget(box);
    auto *sl = new QHBoxLayout(superiore);
    sl->setContentsMargins(0, 0, 0, 0);
    sl->setSpacing(6);
    if (azioniArchivio().creaGruppo) {
        QWidget *b = wrapWithModel(m_modello->rsppPlusModel1.get(),
                                   [&] { return azioniArchivio().creaGruppo(superiore, d); });
        // The hook may return no button, and then the chips start at the left edge.
        if (b)
            sl->addWidget(b);
    }
    auto *scorri = new QScrollArea(superiore);
    scorri->setObjectName(QStringLiteral("linea_chip"));
    scorri->setFrameShape(QFrame::NoFrame);
    scorri->setWidgetResizable(true);
    scorri->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scorri->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget "
                                         "{ background: transparent; }"));
    auto *chips = new QWidget(scorri);
    auto *cl = new QHBoxLayout(chips);
    cl->setContentsMargins(0, 0, 0, 0);
    cl->setSpacing(6);
    for (const GruppiAziendeRsppRecord &c : d.cartelle) {
        // Folders are told apart by name, so two with the same name would light up together. A lit
        // chip leads to the default scope.
        const bool evidenziato = ambito.cartella() == c.nome();
        cl->addWidget(chip(QStringLiteral("cartella_") + c.reference().id(), c.nome(), evidenziato,
                           evidenziato ? ScopeRspp() : ScopeRspp(c.nome()), chips));
    }
    for (const QString &a : d.aziendeSenzaCartella) {
        // A loose company lights up only under the scope of all folders; the same name chosen
        // inside a folder does not count.
        const bool evidenziato = ambito.isTutte() && ambito.azienda() == a;
        cl->addWidget(chip(QStringLiteral("senzagruppo_") + a, a, evidenziato,
                           evidenziato ? ScopeRspp() : ScopeRspp(ScopeRspp::kTutte, a), chips));
    }
    // Takes up the spare width, so the chips keep their size and stay on the left.
    cl->addStretch();
    scorri->setWidget(chips);
    // The line never scrolls vertically, so its height is fixed to the chips plus 2 pixels: chips
    // 40 high give a line of 42.
    scorri->setFixedHeight(chips->sizeHint().height() + 2);
    sl->addWidget(scorri, 1);
    l->addWidget(superiore);

    m_rigaDati = rigaDati(box);
    // Row and key are stored as a pair, since aggiornaParti replaces the row only when the key
    // differs from this one.
    m_chiaveRigaDati = chiaveRigaDatiArchivio(d);
    l->addWidget(m_rigaDati);

    // The companies of the folder in scope.
    if (d.cartellaAmbito && !d.aziendeOfferte.isEmpty()) {
        auto *aziende = new QWidget(box);
        aziende->setObjectName(QStringLiteral("aziende_cartella"));
        auto *fl = new FlowLayout(aziende, 6, 6);
        fl->setContentsMargins(0, 0, 0, 0);
        for (const QString &a : d.aziendeOfferte) {
            const bool evidenziato = ambito.azienda() == a;
            fl->addWidget(
                chip(QStringLiteral("azienda_") + a, a, evidenziato,
                     ambito.conAzienda(evidenziato ? std::nullopt : std::optional<QString>(a)),
                     aziende));
        }
        l->addWidget(aziende);
    }
    return box;
}

// Builds the summary row from the data. The plain values are prepared first, so a hook can start
// from them and the standard row can show them when there is no hook or it returns nothing.
QWidget *RsppHome2Widget::rigaDati(QWidget *parent) {
    const DatiPaginaArchivio &d = m_dati->dati();
    QStringList nomiHr;
    for (const UsersRecord &u : d.referentiHr)
        nomiHr << NomeDipendenteRspp(u).nomeRspp();
    DatiRigaDati base;
    base.hr = hrRiferimento(nomiHr);
    base.rspp = QStringLiteral("—");
    base.persone = QString::number(d.dipendentiAttivi.size());
    // While the counts are pending an ellipsis is shown, since a 0 would read as nothing expiring.
    const bool inAttesa = contiInAttesa(d);
    base.inScadenza = inAttesa ? QStringLiteral("…") : QString::number(d.conteggio.inScadenza);
    base.critici = inAttesa ? QStringLiteral("…") : QString::number(d.conteggio.critici);
    QWidget *riga = nullptr;
    if (azioniArchivio().rigaDati)
        riga = azioniArchivio().rigaDati(parent, d, base);
    if (!riga)
        riga = new RsppDataRowWidget(base, parent);
    // Named here, so the row has the same object name whichever way it was made.
    riga->setObjectName(QStringLiteral("riga_dati"));
    return riga;
}

// --- Tabs -------------------------------------------------------------------------

QWidget *RsppHome2Widget::areaSchede(QWidget *parent) {
    // Builds, from top to bottom, the scope label with the action pills, the two tab chips and the
    // body of the chosen tab. In a wide window the label shares the line with the pills, otherwise
    // it has a line of its own.
    const DatiPaginaArchivio &d = m_dati->dati();
    const auto tema = TesselFlowTheme::of(this);
    auto *box = new QWidget(parent);
    box->setObjectName(QStringLiteral("area_schede"));
    auto *l = new QVBoxLayout(box);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(8);

    const QString testoAmbito = QStringLiteral("ambito: ") + m_dati->ambito().etichetta();
    const auto etichettaAmbito = [&](QWidget *p) {
        auto *t = new TestoRidotto(testoAmbito, tema->bodyMedium().toFont(), Qt::black, 1,
                                   Qt::AlignLeft | Qt::AlignVCenter, p);
        t->setObjectName(QStringLiteral("ambito_etichetta"));
        // With this policy a long scope name does not widen the page. The minimum below is the
        // smaller of 160 and the text's own width: a text 90 wide keeps 90, one 400 wide keeps
        // 160.
        t->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        // Readable beside the pills: they wrap before the label gives way.
        t->setMinimumWidth(
            std::min(kMinimoEtichettaAmbito,
                     QFontMetrics(tema->bodyMedium().toFont()).horizontalAdvance(testoAmbito)));
        return t;
    };
    const bool larga = finestraLarga();
    if (!larga)
        l->addWidget(etichettaAmbito(box));

    auto *azioni = new QWidget(box);
    azioni->setObjectName(QStringLiteral("linea_azioni"));
    auto *al = new QHBoxLayout(azioni);
    al->setContentsMargins(0, 0, 0, 0);
    al->setSpacing(8);
    if (larga)
        al->addWidget(etichettaAmbito(azioni), 1);
    else
        al->addStretch(1);
    auto *pillole = new PilloleAzioni(azioni);
    pillole->setObjectName(QStringLiteral("pillole_azioni"));
    riempiPillole(pillole);
    // Kept so that aggiornaParti can refill the pills without building the line again.
    m_pillole = pillole;
    al->addWidget(pillole);
    l->addWidget(azioni);

    auto *schede = new QWidget(box);
    auto *sc = new QHBoxLayout(schede);
    sc->setContentsMargins(0, 0, 0, 0);
    sc->setSpacing(2);
    const int scheda = m_modello->scheda;
    // Makes one tab chip, lit when its value is the current tab; a tap writes the value into the
    // page model.
    const auto chipScheda = [&](TesselFlowModel *modello, const QString &nome, const QString &r1,
                                const QString &r2, int valore) {
        return wrapWithModel(modello, [&] {
            auto *c = new RsppChip2righeWidget(
                r1, r2, scheda == valore ? kGialloScelta : QColor(Qt::white), 11, true,
                [this, valore]() -> QCoro::Task<void> {
                    cambiaModello([valore](RsppHome2Model &m) { m.scheda = valore; });
                    co_return;
                },
                schede);
            c->setObjectName(nome);
            return c;
        });
    };
    sc->addWidget(chipScheda(m_modello->rsppChip2righeModel2.get(),
                             QStringLiteral("scheda_dipendenti"), QStringLiteral("Lista dei"),
                             QStringLiteral("Dipendenti"), RsppHome2Model::kSchedaDipendenti),
                  1);
    sc->addWidget(chipScheda(m_modello->rsppChip2righeModel1.get(),
                             QStringLiteral("scheda_documenti"), QStringLiteral("Documenti "),
                             QStringLiteral("aziendali"), RsppHome2Model::kSchedaDocumenti),
                  1);
    l->addWidget(schede);

    // The company documents are filtered and ordered whichever tab is shown.
    m_documentiFiltrati = documentiAziendaliFiltrati(d, m_modello->filtriDocumenti);
    const bool dipendenti = scheda == RsppHome2Model::kSchedaDipendenti;
    // The page's first frame is large: its filter column comes in a turn of its own.
    QWidget *colonna = nullptr;
    if (m_colonnaCostruita) {
        colonna = dipendenti ? colonnaDipendenti(box) : colonnaDocumenti(box);
    } else {
        // An empty widget holds the column's place until costruisciColonna swaps in the real one.
        colonna = new QWidget(box);
        colonna->setObjectName(QStringLiteral("colonna_in_arrivo"));
    }
    QWidget *barra = dipendenti ? barraDipendenti(box) : barraDocumenti(box);
    QWidget *lista = dipendenti ? listaDipendenti(box) : listaDocumenti(box);
    auto *corpo = new CorpoScheda(colonna, barra, lista, box);
    // Registered only after the body exists, and only until the first column has been built; later
    // rebuilds create theirs at once.
    if (!m_colonnaCostruita) {
        m_corpoSenzaColonna = corpo;
        dopoUnaPausa();
    }
    l->addWidget(corpo, 1);
    return box;
}

void RsppHome2Widget::costruisciColonna() {
    // Gone with a rebuild, which built its own.
    CorpoScheda *corpo = std::exchange(m_corpoSenzaColonna, nullptr);
    if (!corpo)
        return;
    QWidget *box = corpo->parentWidget();
    // The tab is read now and not when the body was made, so the column matches the current
    // choice.
    corpo->sostituisciColonna(m_modello->scheda == RsppHome2Model::kSchedaDipendenti
                                  ? colonnaDipendenti(box)
                                  : colonnaDocumenti(box));
    m_colonnaCostruita = true;
}

void RsppHome2Widget::riempiPillole(QWidget *contenitore) {
    // The cast is unchecked: the container has to be the pill box made in areaSchede.
    auto *pillole = static_cast<PilloleAzioni *>(contenitore);
    pillole->svuota();
    if (azioniArchivio().lineaAzioni) {
        // The hook fills an ordinary box layout that lives only for this call, and prendi moves
        // the pills into the wrapping one before it is destroyed.
        QHBoxLayout raccolta;
        azioniArchivio().lineaAzioni(&raccolta, pillole, m_dati->dati());
        pillole->prendi(&raccolta);
    }
}

// --- Bottom bar -------------------------------------------------------------------

QWidget *RsppHome2Widget::barraInferiore(QWidget *context) {
    // Describes the bottom bar and builds it with the model kept by the page. The stream widget
    // calls this with itself as the context, so the bar can be made again without touching the
    // body.
    const auto tema = TesselFlowTheme::of(this);
    QPointer<RsppHome2Widget> self(this);
    MenuBottomParametri p;
    p.modalitaMensa = true;
    // Dark on the yellow button: a white icon there is hardly seen.
    p.iconaMensa = FFIcon{QStringLiteral("own3:E807"), 36, QColor(Qt::black)};
    p.iconaHome = FFIcon{QStringLiteral("own1:E800"), 48, QColor(Qt::black)};
    p.azioneSinistra = apriRotta(this, QStringLiteral("mensaHomeV2"));
    p.azioneHome = apriRotta(this, QStringLiteral("timeHomeV2"));
    // Decided when the bar is built, so a change of permission shows the next time the bar is
    // made.
    p.mostraMenu = puoAprireMenuQuadroCorrente();
    p.coloreMenu = tema->tealLightV2();
    p.azioneMenu = [self]() -> QCoro::Task<void> {
        if (!self)
            co_return;
        QCoro::Task<void> foglio = apriMenuQuadroEtc(self, QStringLiteral("quadro"));
        co_await foglio;
        // Reached when the menu sheet's task ends. The page may have been closed during the wait,
        // so it is tested again before a full rebuild is asked for.
        if (self)
            self->ridisegna();
    };
    return wrapWithModel(m_modello->menuBottomModel.get(),
                         [&] { return new MenuBottomWidget(p, context); });
}

} // namespace orv
