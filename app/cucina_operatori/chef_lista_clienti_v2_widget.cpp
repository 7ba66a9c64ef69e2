/*
 * Shows one kitchen's carts for a day as round tiles, on a page with a calendar above them and the
 * kitchen bar below. ClientiGiornoCucina listens to the day's carts; an answer replaces the stored
 * list and the tiles are rebuilt from it, so nothing is updated in place. A tile starts with a
 * waiting sign and looks up its own customer to learn about allergies. A tap opens the customer's
 * page with the cart and writes state 1 to that cart. The changed state comes back through the
 * listener as a new tile.
 */
#include "cucina_operatori/chef_lista_clienti_v2_widget.h"

#include "backend/backend.h"
#include "components/navigazione/area_cliccabile.h"
#include "components/navigazione/flow_layout.h"
#include "components/navigazione/stato_query.h"
#include "components/navigazione/testo_con_stile.h"
#include "cucina_operatori/barra_cucina.h"
#include "cucina_operatori/clienti_cucina.h"
#include "platform/db/query.h"
#include "tessel_flow/router/nav.h"
#include "tessel_flow/router/serialization_util.h"
#include "tessel_flow/theme/tessel_flow_theme.h"

#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace orv {

namespace {

// One customer: a circle 80 by 80 in the state's colour with the number,
// "Asporto" and "Allergie!" once the customer's record is known.
class TileCliente : public AreaCliccabile {
public:
    // The colour is settled once, here. A cart with no stored state passes nullopt, which keeps it
    // distinct from a stored 0. A change of state therefore shows only when the list is redrawn
    // with new tiles.
    TileCliente(const App2CarrelloRecord &carrello, AsyncAction azione, QWidget *parent)
        : AreaCliccabile(std::move(azione), parent)
        , m_colore(coloreStatoCarrello(carrello.hasStatoCarrello()
                                           ? std::optional<qint64>(carrello.statoCarrello())
                                           : std::nullopt,
                                       *TesselFlowTheme::of(parent))) {
        setFixedSize(80, 80);
        setCursor(Qt::PointingHandCursor);
        setProperty("colore", m_colore);
        m_col = new QVBoxLayout(this);
        // Margins of 4 on both sides leave 80 - 8 = 72 pixels, enough for the 50 pixel waiting
        // sign.
        m_col->setContentsMargins(4, 4, 4, 4);
        m_col->setSpacing(0);
        auto *attesa = new AttesaStandard(this);
        attesa->setFixedSize(50, 50);
        m_col->addWidget(attesa, 0, Qt::AlignCenter);
        const std::optional<db::DocumentReference> utente =
            carrello.hasUserRifRef() ? std::optional(carrello.userRifRef()) : std::nullopt;
        // Copied out of carrello, a reference that the later callbacks could outlive.
        const qint64 numero = carrello.numIdUser();
        const bool asporto = carrello.takeaway() != 0;
        // The customer's record may arrive after a redraw has deleted this tile, so both callbacks
        // check this guard first.
        QPointer<TileCliente> self(this);
        // Without a user there is nothing to look up: riempi removes the waiting sign and leaves a
        // bare circle, without even the number.
        if (!utente) {
            riempi(std::nullopt, numero, asporto);
            return;
        }
        // The allergies are the customer's own: found through the cart's user.
        auto *segui = new SeguiInfoCliente(
            utente,
            [self, numero, asporto](const std::optional<InfoUtentiRecord> &info) {
                if (self)
                    self->riempi(info, numero, asporto);
            },
            this);
        segui->seFallisce([self, numero, asporto] {
            // The tile says that its allergies are unknown rather than none.
            if (self)
                self->riempi(std::nullopt, numero, asporto, true);
        });
    }
    QColor colore() const { return m_colore; }

protected:
    // The ellipse fills the widget's rectangle, so it is a circle only while width and height stay
    // equal.
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(m_colore);
        p.drawEllipse(QRectF(rect()));
    }

private:
    // Replaces the tile's whole content, so it can run again for a later answer. A record gives
    // the full text, no record gives an empty circle, and nonLetto gives the number with an error
    // where the allergies would be.
    void riempi(const std::optional<InfoUtentiRecord> &info, qint64 numero, bool asporto,
                bool nonLetto = false) {
        // takeAt passes ownership of the layout item, which is deleted here; its widget is a child
        // of the tile and goes separately. Stretches are items without a widget.
        while (QLayoutItem *item = m_col->takeAt(0)) {
            if (QWidget *w = item->widget())
                w->deleteLater();
            delete item;
        }
        if (!info && !nonLetto)
            return;
        const auto tema = TesselFlowTheme::of(this);
        m_col->addStretch();
        const auto riga = [&](const QString &testo, const QString &nome, const TextStyle &stile) {
            QLabel *l = testoConStile(testo, stile, this);
            l->setObjectName(nome);
            l->setAlignment(Qt::AlignCenter);
            m_col->addWidget(l);
            return l;
        };
        riga(QString::number(numero), QStringLiteral("numero_cliente"),
             tema->titleMedium().override({.fontWeight = 700}));
        if (asporto)
            riga(QStringLiteral("Asporto"), QStringLiteral("asporto_cliente"), tema->bodySmall());
        // After the early return above, info can be empty only when nonLetto is set, so the other
        // branch may dereference it.
        if (nonLetto) {
            // The whole text does not fit the tile: its first sentence, the
            // rest on hover.
            QLabel *errore = riga(ErroreLettura::testoStandard().section(QLatin1Char('.'), 0, 0) +
                                      QLatin1Char('.'),
                                  QStringLiteral("errore_lettura_testo"), tema->bodySmall());
            errore->setWordWrap(true);
            errore->setToolTip(ErroreLettura::testoStandard());
        } else if (!info->listaAllergie().isEmpty())
            riga(QStringLiteral("Allergie!"), QStringLiteral("allergie_cliente"),
                 tema->bodySmall().override({.fontWeight = 700}));
        m_col->addStretch();
    }

    QColor m_colore;
    QVBoxLayout *m_col = nullptr;
};

} // namespace

ClientiGiornoCucina::ClientiGiornoCucina(QString cucina, DateTimeRange giorno, QWidget *parent)
    : ContenutoGiornoCucina(std::move(cucina), QStringLiteral("clienti_giorno_cucina"), parent) {
    // A virtual call inside a constructor runs this class's own version, so a further override in
    // a subclass would not be reached from here.
    impostaGiorno(giorno);
}

// The old subscription and list are dropped before the first redraw, so the previous day's tiles
// are not shown under the new date. cambiaGiorno must come first, since opzioniGiorno is not
// handed the day.
void ClientiGiornoCucina::impostaGiorno(const DateTimeRange &giorno) {
    if (!cambiaGiorno(giorno))
        return;
    m_ascolto.reset();
    m_carrelli.reset();
    disegna();
    m_ascolto = segui(queryApp2CarrelloRecord(opzioniGiorno(QStringLiteral("numIdUser"))),
                      [this](const QList<App2CarrelloRecord> &righe) {
                          m_carrelli = righe;
                          disegna();
                      });
}

void ClientiGiornoCucina::disegna() {
    mostra(m_carrelli.has_value(), [this] { return tileClienti(); });
}

// Dereferences m_carrelli, so it may run only once an answer has been stored; disegna passes that
// condition along with this builder.
QWidget *ClientiGiornoCucina::tileClienti() {
    auto *griglia = new QWidget(this);
    // The tiles scroll with the whole page.
    segnaRighe(griglia);
    auto *flusso = new FlowLayout(griglia, 12, 12);
    flusso->setContentsMargins(16, 8, 16, 16);
    QPointer<ClientiGiornoCucina> self(this);
    for (const App2CarrelloRecord &c : *m_carrelli) {
        // Carts without products get no tile but remain in carrelli(), so the two counts can
        // differ.
        if (c.conteggioProdotti() == 0)
            continue;
        // The cart is captured by value because the next answer replaces m_carrelli. The page
        // receives it as it was before the write: a cart in state 0 is passed on with "0" while 1
        // is being stored. The write is issued even when no router is found.
        const AsyncAction apri = [self, c]() -> QCoro::Task<void> {
            if (!self)
                co_return;
            if (AppRouter *router = AppRouter::of(self)) {
                QMap<QString, QString> parametri{
                    {QStringLiteral("ordineClienteGiornataDataMenu"),
                     serializeParam(c.dataMenu(), ParamType::DateTime).value_or(QString())},
                    {QStringLiteral("ordineClienteGiornataIdUser"), QString::number(c.numIdUser())},
                    {QStringLiteral("statoCarrello"), QString::number(c.statoCarrello())},
                    {QStringLiteral("nomeUtente"), c.nomeUtente()}};
                router->pushNamed(QStringLiteral("ChefPopUp"), parametri,
                                  {{QStringLiteral("carrelloCliente"), QVariant::fromValue(c)}});
            }
            // Not awaited: the customer's page opens whatever the write does.
            static_cast<void>(
                firestore().update(c.reference(), db::Map{{QStringLiteral("statoCarrello"), 1}}));
        };
        auto *tile = new TileCliente(c, apri, griglia);
        tile->setObjectName(QStringLiteral("cliente_") + c.reference().id());
        flusso->addWidget(tile);
    }
    return griglia;
}

ChefListaClientiV2Widget::ChefListaClientiV2Widget(QWidget *parent)
    : PaginaGiornoCucina(QStringLiteral("chef_lista_clienti_page"), parent) {
    auto *scorri = new QScrollArea(this);
    scorri->setFrameShape(QFrame::NoFrame);
    // The content takes the viewport's width, which gives the flow layout a width to wrap the
    // tiles in.
    scorri->setWidgetResizable(true);
    auto *dentro = new QWidget(scorri);
    auto *f = new QVBoxLayout(dentro);
    f->setContentsMargins(16, 12, 16, 0);
    f->addWidget(titolo(QStringLiteral("Clienti della Giornata"), dentro));
    TesselFlowCalendar::Settings s = impostazioniCalendario(true);
    s.showCalendarIcon = false;
    s.dateChooser = {};
    f->addWidget(calendario(s, dentro));
    f->addWidget(gate<ClientiGiornoCucina>(dentro));
    f->addStretch();
    // QScrollArea needs the content's layout to be in place before setWidget. The kitchen bar is
    // added outside the area, so it does not scroll away.
    scorri->setWidget(dentro);
    colonna()->addWidget(scorri, 1);
    colonna()->addWidget(barraCucina(this));
}

} // namespace orv
