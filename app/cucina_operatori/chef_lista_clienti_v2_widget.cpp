#include "cucina_operatori/chef_lista_clienti_v2_widget.h"

#include "backend/backend.h"
#include "components/mensa/gate_cucina.h"
#include "components/navigazione/area_cliccabile.h"
#include "components/navigazione/flow_layout.h"
#include "components/navigazione/stato_query.h"
#include "components/navigazione/testo_con_stile.h"
#include "cucina_operatori/barra_cucina.h"
#include "cucina_operatori/clienti_cucina.h"
#include "platform/core/clock.h"
#include "platform/db/query.h"
#include "tessel_flow/router/nav.h"
#include "tessel_flow/router/serialization_util.h"
#include "tessel_flow/theme/tessel_flow_theme.h"
#include "tessel_flow/utils/date_format.h"
#include "tessel_flow/widgets/tessel_flow_calendar.h"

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
        m_col->setContentsMargins(4, 4, 4, 4);
        m_col->setSpacing(0);
        auto *attesa = new AttesaStandard(this);
        attesa->setFixedSize(50, 50);
        m_col->addWidget(attesa, 0, Qt::AlignCenter);
        const std::optional<db::DocumentReference> utente =
            carrello.hasUserRifRef() ? std::optional(carrello.userRifRef()) : std::nullopt;
        const qint64 numero = carrello.numIdUser();
        const bool asporto = carrello.takeaway() != 0;
        QPointer<TileCliente> self(this);
        if (!utente) {
            riempi(std::nullopt, numero, asporto);
            return;
        }
        // The allergies are the customer's own: found through the cart's user.
        new SeguiInfoCliente(
            utente, numero,
            [self, numero, asporto](const std::optional<InfoUtentiRecord> &info) {
                if (self)
                    self->riempi(info, numero, asporto);
            },
            this);
    }
    QColor colore() const { return m_colore; }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(m_colore);
        p.drawEllipse(QRectF(rect()));
    }

private:
    void riempi(const std::optional<InfoUtentiRecord> &info, qint64 numero, bool asporto) {
        while (QLayoutItem *item = m_col->takeAt(0)) {
            if (QWidget *w = item->widget())
                w->deleteLater();
            delete item;
        }
        if (!info)
            return;
        const auto tema = TesselFlowTheme::of(this);
        m_col->addStretch();
        const auto riga = [&](const QString &testo, const QString &nome, const TextStyle &stile) {
            QLabel *l = testoConStile(testo, stile, this);
            l->setObjectName(nome);
            l->setAlignment(Qt::AlignCenter);
            m_col->addWidget(l);
        };
        riga(QString::number(numero), QStringLiteral("numero_cliente"),
             tema->titleMedium().override({.fontWeight = 700}));
        if (asporto)
            riga(QStringLiteral("Asporto"), QStringLiteral("asporto_cliente"), tema->bodySmall());
        if (!info->listaAllergie().isEmpty())
            riga(QStringLiteral("Allergie!"), QStringLiteral("allergie_cliente"),
                 tema->bodySmall().override({.fontWeight = 700}));
        m_col->addStretch();
    }

    QColor m_colore;
    QVBoxLayout *m_col = nullptr;
};

} // namespace

ClientiGiornoCucina::ClientiGiornoCucina(QString cucina, DateTimeRange giorno, QWidget *parent)
    : QWidget(parent)
    , m_cucina(std::move(cucina)) {
    setObjectName(QStringLiteral("clienti_giorno_cucina"));
    m_corpo = new QVBoxLayout(this);
    m_corpo->setContentsMargins(0, 0, 0, 0);
    impostaGiorno(giorno);
}

void ClientiGiornoCucina::impostaGiorno(const DateTimeRange &giorno) {
    if (giorno == m_giorno && m_ascolto.active())
        return;
    m_giorno = giorno;
    m_ascolto.reset();
    m_carrelli.reset();
    disegna();
    QPointer<ClientiGiornoCucina> self(this);
    const QString cucina = m_cucina;
    QueryOptions opzioni;
    opzioni.queryBuilder = [cucina, giorno](db::Query q) {
        return q.where(QStringLiteral("cucina"), db::Op::Equal, cucina)
            .where(QStringLiteral("dataMenu"), db::Op::GreaterOrEqual, giorno.start)
            .where(QStringLiteral("dataMenu"), db::Op::LessOrEqual, giorno.end)
            .orderBy(QStringLiteral("dataMenu"))
            .orderBy(QStringLiteral("numIdUser"));
    };
    m_ascolto = queryApp2CarrelloRecord(opzioni).subscribe(
        [self](const QList<App2CarrelloRecord> &righe) {
            if (!self)
                return;
            self->m_carrelli = righe;
            self->disegna();
        },
        [](const core::StreamError &) {});
}

void ClientiGiornoCucina::disegna() {
    if (m_contenuto) {
        m_contenuto->hide();
        m_corpo->removeWidget(m_contenuto);
        m_contenuto->deleteLater();
    }
    if (!m_carrelli) {
        auto *box = new QWidget(this);
        auto *l = new QVBoxLayout(box);
        auto *attesa = new AttesaStandard(box);
        attesa->setFixedSize(50, 50);
        l->addWidget(attesa, 0, Qt::AlignCenter);
        m_contenuto = box;
    } else {
        auto *griglia = new QWidget(this);
        auto *flusso = new FlowLayout(griglia, 12, 12);
        flusso->setContentsMargins(16, 8, 16, 16);
        QPointer<ClientiGiornoCucina> self(this);
        for (const App2CarrelloRecord &c : *m_carrelli) {
            if (c.conteggioProdotti() == 0)
                continue;
            const AsyncAction apri = [self, c]() -> QCoro::Task<void> {
                if (!self)
                    co_return;
                if (AppRouter *router = AppRouter::of(self)) {
                    QMap<QString, QString> parametri{
                        {QStringLiteral("ordineClienteGiornataDataMenu"),
                         serializeParam(c.dataMenu(), ParamType::DateTime).value_or(QString())},
                        {QStringLiteral("ordineClienteGiornataIdUser"),
                         QString::number(c.numIdUser())},
                        {QStringLiteral("statoCarrello"), QString::number(c.statoCarrello())},
                        {QStringLiteral("nomeUtente"), c.nomeUtente()}};
                    router->pushNamed(
                        QStringLiteral("ChefPopUp"), parametri,
                        {{QStringLiteral("carrelloCliente"), QVariant::fromValue(c)}});
                }
                // Not awaited: the customer's page opens whatever the write does.
                static_cast<void>(firestore().update(
                    c.reference(), db::Map{{QStringLiteral("statoCarrello"), 1}}));
            };
            auto *tile = new TileCliente(c, apri, griglia);
            tile->setObjectName(QStringLiteral("cliente_") + c.reference().id());
            flusso->addWidget(tile);
        }
        m_contenuto = griglia;
    }
    m_corpo->addWidget(m_contenuto);
    m_contenuto->show();
}

ChefListaClientiV2Widget::ChefListaClientiV2Widget(QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("chef_lista_clienti_page"));
    const auto tema = TesselFlowTheme::of(this);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, tema->grayBgV2());
    setPalette(pal);
    const QDateTime oggi = romeDateTime(core::romeDate(core::clock().now()), QTime(0, 0));
    m_giorno = {oggi, endOfDay(oggi)};

    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    auto *scorri = new QScrollArea(this);
    scorri->setFrameShape(QFrame::NoFrame);
    scorri->setWidgetResizable(true);
    auto *dentro = new QWidget(scorri);
    auto *f = new QVBoxLayout(dentro);
    f->setContentsMargins(16, 12, 16, 0);
    QLabel *titolo = testoConStile(QStringLiteral("Clienti della Giornata"),
                                   tema->titleLarge().override({.fontWeight = 700}), dentro);
    titolo->setObjectName(QStringLiteral("titolo_pagina"));
    f->addWidget(titolo);
    QPointer<ChefListaClientiV2Widget> self(this);
    TesselFlowCalendar::Settings s = calendarioCucina(this);
    s.weekStartsMonday = true;
    s.showCalendarIcon = false;
    s.dateChooser = {};
    s.onChange = [self](const DateTimeRange &r) {
        if (!self || !r.start.isValid())
            return;
        self->m_giorno = r;
        if (self->m_clienti)
            self->m_clienti->impostaGiorno(r);
    };
    auto *calendario = new TesselFlowCalendar(s, dentro);
    calendario->setObjectName(QStringLiteral("calendario"));
    f->addWidget(calendario);
    auto *gate = new GateCucina(
        [self](QWidget *context, const QString &cucina) -> QWidget * {
            auto *c =
                new ClientiGiornoCucina(cucina, self ? self->m_giorno : DateTimeRange{}, context);
            if (self)
                self->m_clienti = c;
            return c;
        },
        {}, {}, dentro);
    f->addWidget(gate);
    f->addStretch();
    scorri->setWidget(dentro);
    col->addWidget(scorri, 1);
    col->addWidget(barraCucina(this));
}

} // namespace orv
