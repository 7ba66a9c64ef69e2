/*
 * Shows a calendar, the dishes of the chosen day for the user's kitchen, a link to the orders and
 * the bar. A day picked in the calendar is stored in the model and the menu area is rebuilt;
 * GateCucina hands the kitchen to menu, which runs a live query and makes a card for each dish. A
 * tap on a card writes the weekday on the user's record and, if that worked, opens the order page
 * with the dish. The first showing handles an opened notification and writes the weekday too.
 * Callbacks hold a QPointer to the page, since they can run after it is gone.
 */
#include "cucina_utenti/mensa_home_v2_widget.h"

#include "auth/auth_user_stream_widget.h"
#include "auth/base_auth_user_provider.h"
#include "backend/backend.h"
#include "backend/push_notifications/notification_router.h"
#include "components/cucine_aziende/cucine_aziende.h"
#include "components/mensa/gate_cucina.h"
#include "components/mensa/ordine_piatti_menu.h"
#include "components/navigazione/colonna_nav_desktop.h"
#include "components/navigazione/componenti_condivisi.h"
#include "components/navigazione/larghezza_finestra.h"
#include "components/navigazione/menu_bottom.h"
#include "cucina_utenti/pezzi_mensa.h"
#include "platform/core/clock.h"
#include "platform/ui/form_keys.h"
#include "tessel_flow/router/nav.h"
#include "tessel_flow/theme/tessel_flow_theme.h"
#include "tessel_flow/utils/custom_functions_mensa.h"
#include "tessel_flow/utils/tessel_flow_util.h"
#include "tessel_flow/widgets/comando_da_tastiera.h"
#include "tessel_flow/widgets/tessel_flow_calendar.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace orv {

namespace {

DateTimeRange oggi() {
    // The day starts at midnight in the Rome time zone, whatever zone the machine is set to.
    const QDateTime inizio(core::clock().today(), QTime(0, 0), core::romeTimeZone());
    return {inizio, endOfDay(inizio)};
}

// A dish card: every tap runs the action (two quick taps open the page twice).
// A Tab stop as well: Space or Enter open it as a tap, once while held, and
// the list scrolls to the card that Tab brings the focus to.
class SchedaPiatto : public QWidget {
public:
    SchedaPiatto(AsyncAction azione, QWidget *parent)
        : QWidget(parent)
        , m_azione(std::move(azione)) {
        setCursor(Qt::PointingHandCursor);
        // Keyboard and mouse take the same path: both run m_azione through eseguiAzione.
        rendiRaggiungibile(this, [this] { eseguiAzione(m_azione, "SchedaPiatto"); });
        anelloFuori(this, CornerRadii::all(12));
    }

protected:
    void focusInEvent(QFocusEvent *event) override {
        QWidget::focusInEvent(event);
        // Only the user's Tab moves the list: keys given back to a card built
        // again by live data leave it where it is.
        if ((event->reason() != Qt::TabFocusReason && event->reason() != Qt::BacktabFocusReason) ||
            ui::givingFocusBack())
            return;
        // Climbs to the nearest scroll area and stops there; a card outside one just takes the
        // focus.
        for (QWidget *w = parentWidget(); w; w = w->parentWidget()) {
            if (auto *area = qobject_cast<QScrollArea *>(w)) {
                // The margin is vertical only and leaves room for the ring, which is drawn outside
                // the card's edge.
                area->ensureWidgetVisible(this, 0, kDistanzaAnelloFuori);
                break;
            }
        }
    }

    void mouseReleaseEvent(QMouseEvent *event) override {
        // A release outside the card does not count, so a press can be dropped by dragging off it.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            eseguiAzione(m_azione, "SchedaPiatto");
    }

private:
    AsyncAction m_azione;
};

// Writes the English weekday of now on the user's record; without a
// signed-in user there is nothing to write.
QCoro::Task<core::Status> scriviDataStringa() {
    // The two callers treat a failure differently: primoFotogramma only logs it, while apriPiatto
    // shows it and does not open the dish.
    const std::optional<db::DocumentReference> io = currentUserReference();
    if (!io)
        co_return core::Status::failure(QStringLiteral("unauthenticated"),
                                        QStringLiteral("nessun utente connesso"));
    const db::Map campi =
        createUsersRecordData({.dataStringa = giornoTecnicoEn(core::clock().now())});
    QCoro::Task<core::Status> scrittura = firestore().update(*io, campi);
    co_return co_await std::move(scrittura);
}

} // namespace

void MensaHomeV2Model::initState(QWidget *) {
    // Has to be set before menu runs, because the query takes its date range from it.
    giornoScelto = oggi();
    headerGenericoModel = std::make_unique<HeaderGenericoModel>();
    menuBottomModel = std::make_unique<MenuBottomModel>();
}

void MensaHomeV2Model::dispose() {
    headerGenericoModel.reset();
    menuBottomModel.reset();
}

MensaHomeV2Widget::MensaHomeV2Widget(QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("MensaHomeV2Widget"));
    m_model = createModel<MensaHomeV2Model>(this);
    const auto tema = TesselFlowTheme::of(this);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, tema->grayBgV2());
    setPalette(pal);
    auto *pagina = new QVBoxLayout(this);
    pagina->setContentsMargins(12, 12, 12, 0);
    pagina->setSpacing(12);

    m_colonna = new QWidget(this);
    m_colonna->setObjectName(QStringLiteral("mensa_colonna"));
    auto *col = new QVBoxLayout(m_colonna);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(12);
    QPointer<MensaHomeV2Widget> self(this);
    col->addWidget(calendarioMensa(
        [self](const DateTimeRange &giorno) {
            if (!self)
                return;
            // The day is stored before the rebuild, as the new query reads it from the model.
            self->m_model->giornoScelto = giorno;
            self->ricostruisciMenu();
        },
        m_colonna));
    m_menu = new QWidget(m_colonna);
    auto *menuL = new QVBoxLayout(m_menu);
    menuL->setContentsMargins(0, 0, 0, 0);
    col->addWidget(m_menu, 1);
    auto *link = new AreaCliccabile(
        [self]() -> QCoro::Task<void> {
            if (self)
                AppRouter::of(self)->pushNamed(QStringLiteral("mensaListaOrdiniV2"));
            co_return;
        },
        m_colonna);
    link->setObjectName(QStringLiteral("link_ordini"));
    auto *linkL = new QVBoxLayout(link);
    linkL->setContentsMargins(0, 0, 0, 0);
    auto *header = new HeaderGenericoWidget(
        QStringLiteral("Controlla i tuoi Ordini"),
        iconaWidget(FFIcon{QStringLiteral("restaurant_menu"), 32, QColor(Qt::black)}, link),
        std::nullopt, std::nullopt, false, nullptr, link);
    // The header covers the link; letting the mouse through it makes the click reach the link
    // underneath.
    header->setAttribute(Qt::WA_TransparentForMouseEvents);
    linkL->addWidget(header);
    col->addWidget(link);
    // The horizontal alignment keeps the layout from stretching the column, whose width is set by
    // adattaLarghezza.
    pagina->addWidget(m_colonna, 1, Qt::AlignHCenter);

    pagina->addWidget(new AuthUserStreamWidget(
        [self](QWidget *ctx) -> QWidget * {
            return self ? static_cast<QWidget *>(barraMensa(self, false)) : new QWidget(ctx);
        },
        this));
    // Comes after the column is built, since it fills m_menu and does nothing without it.
    ricostruisciMenu();
    seguiLarghezzaFinestra(this, [this] { adattaLarghezza(); });
}

void MensaHomeV2Widget::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    // Measured again here because the page may have been built outside its final window, and
    // window() would then have been another widget.
    adattaLarghezza();
    if (m_avviata)
        return;
    // Show events come again each time the page is shown; the flag, set before the work is
    // scheduled, keeps that work to one run.
    m_avviata = true;
    QPointer<MensaHomeV2Widget> self(this);
    dopoIlPrimoFotogramma(
        this,
        [self]() -> QCoro::Task<void> {
            if (self)
                co_await self->primoFotogramma();
        },
        "MensaHomeV2Widget");
}

void MensaHomeV2Widget::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    adattaLarghezza();
}

void MensaHomeV2Widget::adattaLarghezza() {
    if (!m_colonna)
        return;
    // From 1280 the content is a centred column 40% of the top-level window
    // (the page's own width is capped, so the window is measured).
    const int vista = window()->width();
    // The 24 is the page layout's left and right margins, 12 each.
    const int disponibile = width() - 24;
    // With a window of 1600 the column wants 640; if the page is only 600 wide, 576 are available
    // and the smaller value wins. With a window of 1000 it takes the whole available width. A page
    // narrower than its margins gives 0, not a negative width.
    const int larghezza = vista >= 1280 ? qRound(vista * 0.4) : disponibile;
    m_colonna->setFixedWidth(qMax(0, qMin(larghezza, disponibile)));
}

QCoro::Task<void> MensaHomeV2Widget::primoFotogramma() {
    QPointer<MensaHomeV2Widget> self(this);
    QCoro::Task<void> notifiche = notificationHandleNotificationOpen(this);
    // The notification is handled to the end before the weekday is written. The page may be gone
    // by then, and in that case nothing is written.
    co_await std::move(notifiche);
    if (!self)
        co_return;
    QCoro::Task<core::Status> scrittura = scriviDataStringa();
    const core::Status esito = co_await std::move(scrittura);
    // A failure is only logged, since the user asked for nothing here and apriPiatto writes the
    // field again at each tap. No member is used after the wait, so the page needs no second
    // check.
    if (!esito.ok())
        qWarning().noquote() << QStringLiteral("mensaHome: dataStringa non scritta: ") +
                                    esito.error().message;
}

void MensaHomeV2Widget::ricostruisciMenu() {
    if (!m_menu)
        return;
    QPointer<MensaHomeV2Widget> self(this);
    // Each rebuild makes a new gate, and with it a new query for the day now in the model.
    auto *gate = new GateCucina(
        [self](QWidget *parent, const QString &cucina) -> QWidget * {
            return self ? self->menu(parent, cucina) : new QWidget(parent);
        },
        {}, {}, m_menu);
    gate->setObjectName(QStringLiteral("menu_del_giorno"));
    // Emptied at once, so that piattiMostrati does not return the previous day's dishes until the
    // new list arrives.
    m_piatti.clear();
    sostituisciContenuto(m_menu, gate);
    // The list takes the whole area down to the link; the trailing stretch
    // would otherwise share it and leave an empty band under the dishes.
    static_cast<QBoxLayout *>(m_menu->layout())->setStretchFactor(gate, 1);
}

QWidget *MensaHomeV2Widget::menu(QWidget *parent, const QString &cucina) {
    QPointer<MensaHomeV2Widget> self(this);
    // Copied into the query builder, so this query keeps its day even if the model moves on to
    // another.
    const DateTimeRange giorno = m_model->giornoScelto;
    QueryOptions o;
    o.queryBuilder = [cucina, giorno](db::Query q) {
        q = filtroUguale(q, "cucina", db::Value(cucina));
        // Both ends of the range are included: a dish dated exactly 00:00 of the chosen day is
        // listed, one dated 00:00 of the next day is not.
        q = q.where(db::FieldPath(QStringLiteral("dataMenu")), db::Op::GreaterOrEqual,
                    db::Value(giorno.start));
        return q.where(db::FieldPath(QStringLiteral("dataMenu")), db::Op::LessOrEqual,
                       db::Value(giorno.end));
    };
    // The builder makes the scroll area and all the cards anew from each list it receives.
    return new SezioneLive<QList<App2MenuRecord>>(
        queryApp2MenuRecord(o),
        [self](const QList<App2MenuRecord> &lista, QWidget *parent) -> QWidget * {
            auto *scorri = new QScrollArea(parent);
            scorri->setWidgetResizable(true);
            scorri->setFrameShape(QFrame::NoFrame);
            scorri->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget "
                                                 "{ background: transparent; }"));
            auto *w = new QWidget(scorri);
            auto *l = new QVBoxLayout(w);
            // Room for a focused card's ring.
            const int m = kDistanzaAnelloFuori;
            l->setContentsMargins(m, m, m, m);
            l->setSpacing(6);
            if (self) {
                // The list arrives const, so it is copied and sorted in the member; the cards are
                // made from that copy, which keeps piattiMostrati in the order on screen.
                self->m_piatti = lista;
                ordinaPiattiMenu(self->m_piatti);
                for (const App2MenuRecord &p : self->m_piatti)
                    l->addWidget(self->schedaPiatto(p, w));
            }
            // Takes up the spare height, so that a few cards stay at the top instead of spreading
            // out.
            l->addStretch();
            scorri->setWidget(w);
            return scorri;
        },
        parent);
}

QWidget *MensaHomeV2Widget::schedaPiatto(const App2MenuRecord &piatto, QWidget *parent) {
    QPointer<MensaHomeV2Widget> self(this);
    // The action holds its own copy of the record, because it runs long after the list that held
    // the dish has been handed over.
    auto *scheda = new SchedaPiatto(
        [self, piatto]() -> QCoro::Task<void> {
            if (self)
                co_await self->apriPiatto(piatto);
        },
        parent);
    scheda->setObjectName(QStringLiteral("piatto_") + piatto.reference().id());
    auto *col = new QVBoxLayout(scheda);
    col->setContentsMargins(0, 0, 0, 0);
    // With no gap, the strip's rounded top and the body's rounded bottom join into one card with a
    // radius of 12.
    col->setSpacing(0);

    const StileCategoria stile = stileCategoria(piatto.categoria());
    auto *striscia = new RiquadroNav(scheda);
    striscia->setObjectName(QStringLiteral("striscia_categoria"));
    striscia->riempimento = coloreTema(scheda, stile.colore);
    striscia->raggi = CornerRadii{12, 12, 0, 0};
    striscia->setFixedHeight(36);
    auto *s = new QHBoxLayout(striscia);
    s->setContentsMargins(12, 0, 12, 0);
    s->addStretch();
    QLabel *etichetta = etichettaMensa(stile.etichetta, striscia, 16, 600);
    etichetta->setObjectName(QStringLiteral("piatto_categoria"));
    s->addWidget(etichetta);
    s->addWidget(iconaWidget(FFIcon{stile.icona, stile.dimensione, QColor(Qt::black)}, striscia));
    s->addStretch();
    col->addWidget(striscia);

    auto *corpo = new RiquadroNav(scheda);
    corpo->riempimento = Qt::white;
    corpo->raggi = CornerRadii{0, 0, 12, 12};
    auto *r = new QHBoxLayout(corpo);
    r->setContentsMargins(12, 8, 12, 8);
    auto *testi = new QVBoxLayout();
    testi->setSpacing(4);
    QLabel *nome = etichettaMensa(piatto.name(), corpo, 18, 700);
    nome->setObjectName(QStringLiteral("piatto_nome"));
    nome->setWordWrap(true);
    testi->addWidget(nome);
    QLabel *ingredienti = etichettaMensa(piatto.ingredienti().trimmed(), corpo, 14);
    ingredienti->setWordWrap(true);
    testi->addWidget(ingredienti);
    QLabel *prezzo =
        etichettaMensa(formatNumber(piatto.price(), DecimalType::automatic), corpo, 16, 600);
    prezzo->setObjectName(QStringLiteral("piatto_prezzo"));
    testi->addWidget(prezzo);
    // The texts take all the spare width, which pushes the diet badge to the right edge.
    r->addLayout(testi, 1);
    const auto [coloreBadge, iconaBadge] = badgeDieta(piatto.abitudiniAlimentari());
    auto *badge = new RiquadroNav(corpo);
    badge->setObjectName(QStringLiteral("piatto_dieta"));
    badge->riempimento = coloreTema(corpo, coloreBadge);
    badge->raggi = CornerRadii::all(15);
    badge->setFixedSize(30, 30);
    auto *b = new QHBoxLayout(badge);
    b->setContentsMargins(0, 0, 0, 0);
    b->addWidget(iconaWidget(FFIcon{iconaBadge, 20, QColor(Qt::black)}, badge), 0, Qt::AlignCenter);
    r->addWidget(badge, 0, Qt::AlignVCenter);
    col->addWidget(corpo);
    // The search is recursive and must come after the last child is added: a child left out would
    // take the mouse release itself instead of leaving it to the card.
    for (QWidget *figlio : scheda->findChildren<QWidget *>())
        figlio->setAttribute(Qt::WA_TransparentForMouseEvents);
    return scheda;
}

// The dish is taken by value, so the coroutine keeps it through the wait even if live data
// replaces the card meanwhile.
QCoro::Task<void> MensaHomeV2Widget::apriPiatto(App2MenuRecord piatto) {
    QPointer<MensaHomeV2Widget> self(this);
    QCoro::Task<core::Status> scrittura = scriviDataStringa();
    const core::Status esito = co_await std::move(scrittura);
    if (!self)
        co_return;
    // The order page opens only after a successful write; without a signed-in user, for example,
    // the message is shown and the page stays here.
    if (!esito.ok()) {
        mostraErroreMensa(this, esito.error().message);
        co_return;
    }
    apriConDocumento(this, QStringLiteral("mensaOrdinaProdottoV2"),
                     QStringLiteral("prodottoSelezionatoDaMenu"), QVariant::fromValue(piatto));
}

} // namespace orv
