#include "cucina_operatori/chef_lista_ordini_v2_widget.h"

#include "backend/backend.h"
#include "components/mensa/gate_cucina.h"
#include "components/navigazione/stato_query.h"
#include "components/navigazione/testo_con_stile.h"
#include "cucina_operatori/barra_cucina.h"
#include "platform/core/clock.h"
#include "platform/db/query.h"
#include "tessel_flow/theme/tessel_flow_theme.h"
#include "tessel_flow/utils/date_format.h"
#include "tessel_flow/widgets/tessel_flow_calendar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace orv {

namespace {

// A rounded box of the day's counts.
class RigaConteggio : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xF3, 0xF0, 0xE8));
        p.drawRoundedRect(QRectF(rect()), 12, 12);
    }
};

} // namespace

ConteggiGiornoCucina::ConteggiGiornoCucina(QString cucina, DateTimeRange giorno, QWidget *parent)
    : QWidget(parent)
    , m_cucina(std::move(cucina)) {
    setObjectName(QStringLiteral("conteggi_giorno_cucina"));
    m_corpo = new QVBoxLayout(this);
    m_corpo->setContentsMargins(0, 0, 0, 0);
    impostaGiorno(giorno);
}

void ConteggiGiornoCucina::impostaGiorno(const DateTimeRange &giorno) {
    if (giorno == m_giorno && m_ascolto.active())
        return;
    m_giorno = giorno;
    m_ascolto.reset();
    m_contatori.reset();
    disegna();
    QPointer<ConteggiGiornoCucina> self(this);
    const QString cucina = m_cucina;
    QueryOptions opzioni;
    opzioni.queryBuilder = [cucina, giorno](db::Query q) {
        return q.where(QStringLiteral("cucina"), db::Op::Equal, cucina)
            .where(QStringLiteral("dataMenu"), db::Op::GreaterOrEqual, giorno.start)
            .where(QStringLiteral("dataMenu"), db::Op::LessOrEqual, giorno.end)
            .orderBy(QStringLiteral("dataMenu"))
            .orderBy(QStringLiteral("nome"));
    };
    m_ascolto = queryApp2OrdiniRaggruppatiRecord(opzioni).subscribe(
        [self](const QList<App2OrdiniRaggruppatiRecord> &righe) {
            if (!self)
                return;
            self->m_contatori = righe;
            self->disegna();
        },
        [](const core::StreamError &) {});
}

void ConteggiGiornoCucina::disegna() {
    if (m_contenuto) {
        m_contenuto->hide();
        m_corpo->removeWidget(m_contenuto);
        m_contenuto->deleteLater();
    }
    const auto tema = TesselFlowTheme::of(this);
    if (!m_contatori) {
        auto *box = new QWidget(this);
        auto *l = new QVBoxLayout(box);
        auto *attesa = new AttesaStandard(box);
        attesa->setFixedSize(50, 50);
        l->addWidget(attesa, 0, Qt::AlignCenter);
        m_contenuto = box;
    } else {
        auto *scorri = new QScrollArea(this);
        scorri->setFrameShape(QFrame::NoFrame);
        scorri->setWidgetResizable(true);
        auto *lista = new QWidget(scorri);
        auto *l = new QVBoxLayout(lista);
        l->setContentsMargins(16, 8, 16, 16);
        l->setSpacing(8);
        for (const App2OrdiniRaggruppatiRecord &c : *m_contatori) {
            if (c.quantita() == 0)
                continue;
            auto *riga = new RigaConteggio(lista);
            riga->setObjectName(QStringLiteral("conteggio_") + c.nome());
            riga->setFixedHeight(96);
            auto *col = new QVBoxLayout(riga);
            col->setContentsMargins(16, 8, 16, 8);
            col->setSpacing(2);
            col->addWidget(testoConStile(c.categoria(), tema->bodySmall(), riga));
            auto *centro = new QHBoxLayout();
            QLabel *nome = testoConStile(c.nome(), tema->titleMedium(), riga);
            nome->setObjectName(QStringLiteral("nome_conteggio"));
            centro->addWidget(nome, 1);
            QLabel *quantita =
                testoConStile(QString::number(c.quantita()),
                              tema->titleLarge().override({.fontWeight = 700}), riga);
            quantita->setObjectName(QStringLiteral("quantita_conteggio"));
            centro->addWidget(quantita);
            col->addLayout(centro);
            col->addWidget(
                testoConStile(c.ingredienti(),
                              tema->bodySmall().override({.color = tema->secondaryText()}), riga));
            l->addWidget(riga);
        }
        l->addStretch();
        scorri->setWidget(lista);
        m_contenuto = scorri;
    }
    m_corpo->addWidget(m_contenuto);
    m_contenuto->show();
}

ChefListaOrdiniV2Widget::ChefListaOrdiniV2Widget(QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("chef_lista_ordini_page"));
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
    auto *testa = new QVBoxLayout();
    testa->setContentsMargins(16, 12, 16, 0);
    QLabel *titolo = testoConStile(QStringLiteral("Ordini della Giornata"),
                                   tema->titleLarge().override({.fontWeight = 700}), this);
    titolo->setObjectName(QStringLiteral("titolo_pagina"));
    testa->addWidget(titolo);
    QPointer<ChefListaOrdiniV2Widget> self(this);
    TesselFlowCalendar::Settings s = calendarioCucina(this);
    s.weekStartsMonday = true;
    s.onChange = [self](const DateTimeRange &r) {
        if (!self || !r.start.isValid())
            return;
        self->m_giorno = r;
        if (self->m_conteggi)
            self->m_conteggi->impostaGiorno(r);
    };
    auto *calendario = new TesselFlowCalendar(s, this);
    calendario->setObjectName(QStringLiteral("calendario"));
    testa->addWidget(calendario);
    col->addLayout(testa);
    auto *gate = new GateCucina(
        [self](QWidget *context, const QString &cucina) -> QWidget * {
            auto *c =
                new ConteggiGiornoCucina(cucina, self ? self->m_giorno : DateTimeRange{}, context);
            if (self)
                self->m_conteggi = c;
            return c;
        },
        {}, {}, this);
    col->addWidget(gate, 1);
    col->addWidget(barraCucina(this));
}

} // namespace orv
