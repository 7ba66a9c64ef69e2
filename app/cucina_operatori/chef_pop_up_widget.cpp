/*
 * Shows one customer's order for a menu day, with name, number, dishes and allergies, and a button
 * that updates the cart's state and then closes the page. The page widget gets the kitchen from
 * the gate and builds the content, which follows three live sources: the cart, the order lines and
 * the customer's details. The customer's reference links them: it comes from the tapped cart or,
 * without one, from the cart found by number, and lines and allergies are looked up by it. Answers
 * are stored in members and the matching section is emptied and redrawn from them, so they may
 * arrive in any order.
 */
#include "cucina_operatori/chef_pop_up_widget.h"

#include "backend/backend.h"
#include "componenti_a/componenti/varie/back/back_widget.h"
#include "components/mensa/gate_cucina.h"
#include "components/navigazione/colonna_nav_desktop.h"
#include "components/navigazione/larghezza_finestra.h"
#include "components/navigazione/stato_query.h"
#include "components/navigazione/testo_con_stile.h"
#include "cucina_operatori/barra_cucina.h"
#include "cucina_operatori/clienti_cucina.h"
#include "platform/db/query.h"
#include "platform/ui/messages.h"
#include "tessel_flow/router/nav.h"
#include "tessel_flow/theme/tessel_flow_theme.h"
#include "tessel_flow/utils/form_field_controller.h"
#include "tessel_flow/widgets/ff_button_widget.h"
#include "tessel_flow/widgets/tessel_flow_choice_chips.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include <chrono>

namespace orv {

namespace {

// Window width in pixels from which, 1280 included, the column takes a share of the window; below
// it the column fills the page.
constexpr int kLarghezzaColonnaStretta = 1280;

// The bordered circle with the customer's number.
class CerchioNumero : public QWidget {
public:
    CerchioNumero(const QString &numero, QWidget *parent)
        : QWidget(parent) {
        // A fixed square, so the ellipse drawn into it is a circle whatever the length of the
        // number.
        setFixedSize(100, 100);
        auto *l = new QVBoxLayout(this);
        QLabel *t = testoConStile(
            numero, TesselFlowTheme::of(parent)->headlineSmall().override({.fontWeight = 700}),
            this);
        t->setObjectName(QStringLiteral("numero_cliente"));
        t->setAlignment(Qt::AlignCenter);
        l->addWidget(t);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(Qt::black, 2));
        p.setBrush(Qt::white);
        // The 2 px pen is centred on the outline, so 1 px of it falls outside the ellipse.
        // Shrinking the 100 x 100 rectangle by 1 on each side, to 98 x 98, keeps the whole border
        // inside the widget. The label is a child and is painted on top afterwards.
        p.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
    }
};

QWidget *attesa(QWidget *parent) {
    auto *a = new AttesaStandard(parent);
    a->setFixedSize(50, 50);
    return a;
}

// Empties a section before it is redrawn. takeAt() hands over the layout item, deleted here, but
// the item does not own its widget, which needs its own removal. deleteLater() keeps that widget
// alive until control is back in the event loop, in case one of its handlers is still running, and
// hide() takes it off the screen at once.
void svuota(QVBoxLayout *l) {
    while (QLayoutItem *item = l->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
}

} // namespace

// Builds the parts that are always shown, then decides whether there is a customer to follow. With
// a tapped cart, lines and allergies can be asked straight away; with the number alone they wait
// for the cart query to name the customer.
ClienteCucina::ClienteCucina(QString cucina, std::optional<QDateTime> dataMenu,
                             std::optional<qint64> idUtente, std::optional<QString> nomeUtente,
                             std::optional<App2CarrelloRecord> carrello, QWidget *parent)
    : QWidget(parent)
    , m_cucina(std::move(cucina))
    , m_dataMenu(std::move(dataMenu))
    , m_idUtente(std::move(idUtente))
    , m_carrello(std::move(carrello)) {
    setObjectName(QStringLiteral("cliente_cucina"));
    const auto tema = TesselFlowTheme::of(this);
    auto *esterno = new QHBoxLayout(this);
    esterno->setContentsMargins(0, 0, 0, 0);
    auto *scorri = new QScrollArea(this);
    scorri->setFrameShape(QFrame::NoFrame);
    scorri->setWidgetResizable(true);
    // Lets the page's colour show through. A rule without a selector also reaches the child
    // widgets, so a child that needs a background sets its own, as the order lines do.
    scorri->setStyleSheet(QStringLiteral("background: transparent;"));
    auto *fondo = new QWidget(scorri);
    auto *centro = new QHBoxLayout(fondo);
    centro->setContentsMargins(0, 0, 0, 0);
    m_colonna = new QWidget(fondo);
    m_colonna->setObjectName(QStringLiteral("colonna_cliente"));
    centro->addWidget(m_colonna, 0, Qt::AlignHCenter | Qt::AlignTop);
    // The column also depends on the window, whose width can change without a resize of this
    // widget, so resizeEvent() alone would miss some changes. Registered after m_colonna is set,
    // because adattaColonna() dereferences it.
    seguiLarghezzaFinestra(this, [this] { adattaColonna(); });
    scorri->setWidget(fondo);
    esterno->addWidget(scorri);

    auto *col = new QVBoxLayout(m_colonna);
    col->setContentsMargins(16, 12, 16, 16);
    col->setSpacing(12);
    col->addWidget(new BackWidget(m_colonna), 0, Qt::AlignLeft);
    // A missing name and an empty one both show the placeholder; *nomeUtente is reached only when
    // there is a text.
    const QString nome =
        nomeUtente.value_or(QString()).isEmpty() ? QStringLiteral("nome utente") : *nomeUtente;
    QLabel *titolo = testoConStile(nome, tema->headlineSmall(), m_colonna);
    titolo->setObjectName(QStringLiteral("nome_cliente"));
    titolo->setAlignment(Qt::AlignCenter);
    col->addWidget(titolo);
    col->addWidget(new CerchioNumero(
                       m_idUtente ? QString::number(*m_idUtente) : QStringLiteral("0"), m_colonna),
                   0, Qt::AlignHCenter);
    // Without the menu time or the customer, there is nobody to look up; number
    // 0 is no number and names someone only together with the tapped cart.
    const bool conUtente = m_carrello && m_carrello->hasUserRifRef();
    // Given a menu time, number 7 without a cart goes on, number 0 with a cart that has a user
    // goes on, and number 0 alone stops here. After a stop the three section layouts stay null,
    // which is what the drawing methods test first.
    if (!m_dataMenu || !m_idUtente || (*m_idUtente == 0 && !conUtente))
        return;
    // The three section layouts are added empty and in their final order, so an answer that lands
    // late still draws in its own place.
    m_postoRighe = new QVBoxLayout();
    m_postoRighe->setSpacing(6);
    col->addLayout(m_postoRighe);
    m_postoBottone = new QVBoxLayout();
    col->addLayout(m_postoBottone);
    auto *linea = new QFrame(m_colonna);
    linea->setFrameShape(QFrame::HLine);
    col->addWidget(linea);
    m_postoAllergie = new QVBoxLayout();
    col->addLayout(m_postoAllergie);
    col->addStretch();
    // Belongs to this widget and not to the chips, which are made anew at each redraw, so the
    // selection does not go away with them.
    m_sceltaAllergia = new FormFieldController<QStringList>(std::nullopt, this);

    QPointer<ClienteCucina> self(this);
    const QString k = m_cucina;
    const qint64 numero = *m_idUtente;
    const QDateTime menu = *m_dataMenu;
    const std::optional<db::DocumentReference> utente =
        m_carrello && m_carrello->hasUserRifRef() ? std::optional(m_carrello->userRifRef())
                                                  : std::nullopt;
    if (m_carrello) {
        // "Completato" marks the very cart that was tapped.
        m_ascoltoCarrello = App2CarrelloRecord::getDocument(m_carrello->reference())
                                .subscribe(
                                    [self](const App2CarrelloRecord &c) {
                                        if (!self)
                                            return;
                                        // Tells "not read yet", drawn as a wait, from "read, but
                                        // no cart", drawn as no button at all.
                                        self->m_carrelloLetto = true;
                                        self->m_carrelloAttuale = c;
                                        self->disegnaBottone();
                                    },
                                    [self](const core::StreamError &) {
                                        if (!self)
                                            return;
                                        // With a tapped cart a failed read counts as read without
                                        // a cart: the wait ends and the button goes, even if an
                                        // earlier answer had shown it.
                                        self->m_carrelloLetto = true;
                                        self->m_carrelloAttuale.reset();
                                        self->disegnaBottone();
                                    });
    } else {
        QueryOptions carrello;
        carrello.queryBuilder = [k, numero, menu](db::Query q) {
            return q.where(QStringLiteral("cucina"), db::Op::Equal, k)
                .where(QStringLiteral("numIdUser"), db::Op::Equal, numero)
                .where(QStringLiteral("dataMenu"), db::Op::Equal, menu);
        };
        // One cart is enough here: its reference is what the button updates, and its user is the
        // customer to follow.
        carrello.singleRecord = true;
        m_ascoltoCarrello = queryApp2CarrelloRecord(carrello).subscribe(
            [self](const QList<App2CarrelloRecord> &lista) {
                if (!self)
                    return;
                self->m_carrelloLetto = true;
                self->m_carrelloAttuale = lista.isEmpty()
                                              ? std::nullopt
                                              : std::optional<App2CarrelloRecord>(lista.first());
                self->disegnaBottone();
                // Opened with the number alone: the customer is the cart's user,
                // for the lines as for the allergies (another company may
                // have a customer with the same number).
                const std::optional<db::DocumentReference> cliente =
                    self->m_carrelloAttuale && self->m_carrelloAttuale->hasUserRifRef()
                        ? std::optional(self->m_carrelloAttuale->userRifRef())
                        : std::nullopt;
                // Runs at each cart answer, but both methods return early when the customer is the
                // same, so a mere change in the cart does not restart the other two queries.
                self->seguiRighe(cliente);
                self->seguiAllergie(cliente);
            },
            [self](const core::StreamError &) {
                if (!self || self->m_carrelloLetto)
                    return; // the last answer stays
                svuota(self->m_postoBottone);
                self->m_postoBottone->addWidget(new ErroreLettura(self->m_colonna));
                // Without the cart nobody is known: its lines cannot be asked.
                if (!self->m_righe) {
                    svuota(self->m_postoRighe);
                    self->m_postoRighe->addWidget(new ErroreLettura(self->m_colonna));
                }
            });
    }
    // A tapped cart without a user still goes through here: seguiRighe() then sets an empty list,
    // which ends the wait for the lines.
    if (m_carrello)
        seguiRighe(utente);
    if (utente)
        seguiAllergie(utente);
    // First drawing: a section whose data has not arrived shows its wait, and one already answered
    // is simply drawn again from the members.
    disegnaRighe();
    disegnaBottone();
    disegnaAllergie();
}

ClienteCucina::~ClienteCucina() = default;

// Points the lines query at a customer, told apart by the path of the reference, and does nothing
// if that one is followed already. m_righeSeguite is needed because "never asked" and "asked for
// nobody" have the same empty path: the first call for nobody must go on to end the wait, a second
// one can return.
void ClienteCucina::seguiRighe(const std::optional<db::DocumentReference> &utente) {
    const QString percorso = utente ? utente->path() : QString();
    if (m_righeSeguite && percorso == m_utenteRighe)
        return;
    m_righeSeguite = true;
    m_utenteRighe = percorso;
    // The old subscription is dropped before the lines are cleared, so that an answer for the
    // former customer cannot fill them again.
    m_ascoltoRighe.reset();
    // nullopt means still waiting and an empty list means nothing to prepare; disegnaRighe() draws
    // the two differently.
    m_righe.reset();
    if (!utente) {
        // No customer found: nothing to prepare.
        m_righe = QList<App2OrdiniRecord>();
        disegnaRighe();
        return;
    }
    disegnaRighe();
    QPointer<ClienteCucina> self(this);
    const QString k = m_cucina;
    const QDateTime menu = *m_dataMenu;
    // The customer is compared as a reference value built from the path, not as plain text.
    const db::Value rif = db::Value::reference(percorso);
    QueryOptions righe;
    righe.queryBuilder = [k, rif, menu](db::Query q) {
        return q.where(QStringLiteral("cucina"), db::Op::Equal, k)
            .where(QStringLiteral("userRifRef"), db::Op::Equal, rif)
            .where(QStringLiteral("dataMenu"), db::Op::Equal, menu);
    };
    m_ascoltoRighe = queryApp2OrdiniRecord(righe).subscribe(
        [self](const QList<App2OrdiniRecord> &lista) {
            if (!self)
                return;
            // From the first answer on m_righe is set, so a later error leaves these lines on the
            // page.
            self->m_righe = lista;
            self->disegnaRighe();
        },
        [self](const core::StreamError &) {
            if (!self || self->m_righe)
                return; // the last answer stays
            svuota(self->m_postoRighe);
            self->m_postoRighe->addWidget(new ErroreLettura(self->m_colonna));
        });
}

// Works like seguiRighe(), but here the follower object itself shows that a customer has been
// asked for, so the first call goes on even for nobody.
void ClienteCucina::seguiAllergie(const std::optional<db::DocumentReference> &utente) {
    const QString percorso = utente ? utente->path() : QString();
    if (m_seguiInfo && percorso == m_utenteAllergie)
        return;
    // The old follower goes before the state below is cleared, so it cannot report the former
    // customer's data afterwards. Deleting null on the first call does nothing. Code between here
    // and the new assignment must not use m_seguiInfo.
    delete m_seguiInfo;
    m_utenteAllergie = percorso;
    // Another customer: the last one's allergies are not his.
    m_allergieLette = false;
    m_allergieGuaste = false;
    m_info.reset();
    disegnaAllergie();
    QPointer<ClienteCucina> self(this);
    m_seguiInfo = new SeguiInfoCliente(
        utente,
        [self](const std::optional<InfoUtentiRecord> &info) {
            if (!self)
                return;
            self->m_allergieLette = true;
            self->m_info = info;
            self->disegnaAllergie();
        },
        this);
    // A failure matters only before the first answer; after it the allergies already shown stay.
    m_seguiInfo->seFallisce([self] {
        if (!self || self->m_allergieLette)
            return;
        self->m_allergieGuaste = true;
        self->disegnaAllergie();
    });
}

void ClienteCucina::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    adattaColonna();
}

void ClienteCucina::adattaColonna() {
    // 40 % of the top-level window from 1280 on (the page's own width is
    // capped, so the window is measured), never more than the page has.
    const int vista = window()->width();
    // Window 1600 and page 1200 give a column of 640. Window 1280 and page 500 would give 512, cut
    // to 498. Window 1000 and page 1000 fall below the threshold and give 998.
    const int larghezza =
        vista >= kLarghezzaColonnaStretta ? std::min(int(vista * 0.4), width() - 2) : width() - 2;
    // A page narrower than 2 pixels, as may happen before it is laid out, would give a negative
    // width, which is raised to 0.
    m_colonna->setFixedWidth(std::max(0, larghezza));
}

// Draws a wait while m_righe is unset, nothing for an empty list, otherwise one label per order
// line in the order received. Lines are not summed: two of the same dish give two labels.
void ClienteCucina::disegnaRighe() {
    if (!m_postoRighe)
        return;
    svuota(m_postoRighe);
    if (!m_righe) {
        m_postoRighe->addWidget(attesa(m_colonna), 0, Qt::AlignHCenter);
        return;
    }
    const auto tema = TesselFlowTheme::of(this);
    for (const App2OrdiniRecord &r : *m_righe) {
        QLabel *l = testoConStile(r.nome(), tema->titleMedium(), m_colonna);
        l->setObjectName(QStringLiteral("riga_ordine"));
        l->setStyleSheet(QStringLiteral("background: white; border: 1px solid %1; border-radius: "
                                        "8px; padding: 10px;")
                             .arg(tema->grayBorderV2().name()));
        m_postoRighe->addWidget(l);
    }
}

// Draws a wait until the cart is read, nothing if there is none, otherwise the button. Each cart
// answer makes a new button, so what must outlast a redraw, such as m_completando, is kept in this
// widget.
void ClienteCucina::disegnaBottone() {
    if (!m_postoBottone)
        return;
    svuota(m_postoBottone);
    if (!m_carrelloLetto) {
        m_postoBottone->addWidget(attesa(m_colonna), 0, Qt::AlignHCenter);
        return;
    }
    if (!m_carrelloAttuale)
        return;
    const auto tema = TesselFlowTheme::of(this);
    FFButtonOptions o;
    o.textStyle = tema->titleSmall().override({.color = tema->primaryText(), .fontWeight = 700});
    o.color = tema->giallo();
    o.height = 100;
    o.width = 100;
    // Half of the 100 pixel side, which makes the button round.
    o.borderRadius = CornerRadii::all(50);
    QPointer<ClienteCucina> self(this);
    auto *b = new FFButtonWidget(
        QStringLiteral("Completato"),
        [self]() -> QCoro::Task<void> {
            if (self)
                co_await self->completa();
        },
        o, {}, m_colonna);
    b->setObjectName(QStringLiteral("bottone_completato"));
    m_postoBottone->addWidget(b, 0, Qt::AlignHCenter);
}

// Data already read wins over a failure: m_allergieGuaste is looked at only while nothing has been
// read. A customer without a details record leaves the section empty.
void ClienteCucina::disegnaAllergie() {
    if (!m_postoAllergie)
        return;
    svuota(m_postoAllergie);
    if (!m_allergieLette) {
        if (m_allergieGuaste)
            m_postoAllergie->addWidget(new ErroreLettura(m_colonna));
        else
            m_postoAllergie->addWidget(attesa(m_colonna), 0, Qt::AlignHCenter);
        return;
    }
    if (!m_info)
        return;
    auto *chips = chipCucina(m_info->listaAllergie(), m_sceltaAllergia, m_colonna);
    chips->setObjectName(QStringLiteral("allergie_chip"));
    m_postoAllergie->addWidget(chips);
}

// m_completando stops a second tap while the write runs and, after a success, until the page
// closes. Only a failed write clears it, so the user can then try again.
QCoro::Task<void> ClienteCucina::completa() {
    QPointer<ClienteCucina> self(this);
    if (m_completando || !m_carrelloAttuale)
        co_return;
    m_completando = true;
    // Copied before the wait, because a cart answer arriving during the write can replace or clear
    // m_carrelloAttuale.
    const db::DocumentReference ref = m_carrelloAttuale->reference();
    // Only the state field is sent, so the update does not carry along other cart values that may
    // be out of date by now.
    const db::Map servito{{QStringLiteral("statoCarrello"), 2}};
    const core::Status esito = co_await firestore().update(ref, servito);
    if (!self)
        co_return;
    if (!esito.ok()) {
        m_completando = false;
        ui::showMessage(this, QStringLiteral("Errore: ") + esito.error().message);
        co_return;
    }
    // The button's fade goes from 1 to 1: the page only waits 1.2 s.
    m_attesaChiusura = core::clock().schedule(std::chrono::milliseconds(1200), [self] {
        // The user can leave the page during the wait; the pointer is null once this widget is
        // destroyed, and no other page is closed in its place.
        if (self)
            safePop(self);
    });
}

// Stores the optional arguments as they come and passes them on when the gate calls with the
// kitchen. Each may be missing; ClienteCucina decides what can be looked up with the rest.
ChefPopUpWidget::ChefPopUpWidget(std::optional<QDateTime> ordineClienteGiornataDataMenu,
                                 std::optional<qint64> ordineClienteGiornataIdUser,
                                 std::optional<QString> nomeUtente,
                                 std::optional<App2CarrelloRecord> carrelloCliente, QWidget *parent)
    : QWidget(parent)
    , m_ordineClienteGiornataDataMenu(std::move(ordineClienteGiornataDataMenu))
    , m_ordineClienteGiornataIdUser(std::move(ordineClienteGiornataIdUser))
    , m_nomeUtente(std::move(nomeUtente))
    , m_carrelloCliente(std::move(carrelloCliente)) {
    setObjectName(QStringLiteral("chef_pop_up_page"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0xF3, 0xF0, 0xE8));
    setPalette(pal);
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    QPointer<ChefPopUpWidget> self(this);
    auto *gate = new GateCucina(
        [self](QWidget *context, const QString &cucina) -> QWidget * {
            if (!self)
                return new QWidget(context);
            auto *c = new ClienteCucina(cucina, self->m_ordineClienteGiornataDataMenu,
                                        self->m_ordineClienteGiornataIdUser, self->m_nomeUtente,
                                        self->m_carrelloCliente, context);
            // Follows the content built last, should the gate call the builder more than once.
            self->m_cliente = c;
            return c;
        },
        [](QWidget *context) -> QWidget * {
            // The box takes the space the gate gives it and keeps the 50 x 50 wait in its middle.
            auto *box = new QWidget(context);
            auto *l = new QVBoxLayout(box);
            l->addWidget(attesa(box), 0, Qt::AlignCenter);
            return box;
        },
        {}, this);
    col->addWidget(gate);
}

} // namespace orv
