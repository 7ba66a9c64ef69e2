#include "cucina_operatori/giorno_cucina.h"

#include "components/navigazione/stato_query.h"
#include "components/navigazione/testo_con_stile.h"
#include "cucina_operatori/barra_cucina.h"
#include "platform/core/clock.h"
#include "platform/db/query.h"
#include "tessel_flow/theme/tessel_flow_theme.h"
#include "tessel_flow/utils/date_format.h"

#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace orv {

ContenutoGiornoCucina::ContenutoGiornoCucina(QString cucina, const QString &nome, QWidget *parent)
    : QWidget(parent)
    , m_cucina(std::move(cucina)) {
    setObjectName(nome);
    m_corpo = new QVBoxLayout(this);
    m_corpo->setContentsMargins(0, 0, 0, 0);
}

bool ContenutoGiornoCucina::cambiaGiorno(const DateTimeRange &giorno) {
    if (giorno == m_giorno && m_ascolto.active())
        return false;
    m_giorno = giorno;
    m_letturaFallita = false;
    return true;
}

void ContenutoGiornoCucina::letturaFallita() {
    m_letturaFallita = true;
    mostra(false, {});
}

QueryOptions ContenutoGiornoCucina::opzioniGiorno(const QString &poi) const {
    const QString cucina = m_cucina;
    const DateTimeRange giorno = m_giorno;
    QueryOptions opzioni;
    opzioni.queryBuilder = [cucina, giorno, poi](db::Query q) {
        const db::Query delGiorno =
            q.where(QStringLiteral("cucina"), db::Op::Equal, cucina)
                .where(QStringLiteral("dataMenu"), db::Op::GreaterOrEqual, giorno.start)
                .where(QStringLiteral("dataMenu"), db::Op::LessOrEqual, giorno.end)
                .orderBy(QStringLiteral("dataMenu"));
        return poi.isEmpty() ? delGiorno : delGiorno.orderBy(poi);
    };
    return opzioni;
}

void ContenutoGiornoCucina::mostra(bool pronto, const std::function<QWidget *()> &costruisci) {
    if (m_contenuto) {
        m_contenuto->hide();
        m_corpo->removeWidget(m_contenuto);
        m_contenuto->deleteLater();
    }
    if (!pronto && m_letturaFallita) {
        m_contenuto = new ErroreLettura(this);
    } else if (!pronto) {
        auto *box = new QWidget(this);
        auto *l = new QVBoxLayout(box);
        auto *attesa = new AttesaStandard(box);
        attesa->setFixedSize(50, 50);
        l->addWidget(attesa, 0, Qt::AlignCenter);
        m_contenuto = box;
    } else {
        m_contenuto = costruisci();
    }
    m_corpo->addWidget(m_contenuto);
    m_contenuto->show();
}

QScrollArea *ContenutoGiornoCucina::elencoScorrevole(
    int spaziatura, const std::function<void(QWidget *, QVBoxLayout *)> &riempi) {
    auto *scorri = new QScrollArea(this);
    scorri->setFrameShape(QFrame::NoFrame);
    scorri->setWidgetResizable(true);
    auto *lista = new QWidget(scorri);
    auto *l = new QVBoxLayout(lista);
    l->setContentsMargins(16, 8, 16, 16);
    l->setSpacing(spaziatura);
    riempi(lista, l);
    l->addStretch();
    scorri->setWidget(lista);
    return scorri;
}

PaginaGiornoCucina::PaginaGiornoCucina(const QString &nome, QWidget *parent)
    : QWidget(parent) {
    setObjectName(nome);
    const auto tema = TesselFlowTheme::of(this);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, tema->grayBgV2());
    setPalette(pal);
    const QDateTime oggi = romeDateTime(core::romeDate(core::clock().now()), QTime(0, 0));
    m_giorno = {oggi, endOfDay(oggi)};

    m_colonna = new QVBoxLayout(this);
    m_colonna->setContentsMargins(0, 0, 0, 0);
    m_colonna->setSpacing(0);
}

QLabel *PaginaGiornoCucina::titolo(const QString &testo, QWidget *parent) {
    const auto tema = TesselFlowTheme::of(this);
    QLabel *l = testoConStile(testo, tema->titleLarge().override({.fontWeight = 700}), parent);
    l->setObjectName(QStringLiteral("titolo_pagina"));
    return l;
}

TesselFlowCalendar::Settings PaginaGiornoCucina::impostazioniCalendario(bool settimanaDaLunedi) {
    QPointer<PaginaGiornoCucina> self(this);
    TesselFlowCalendar::Settings s = calendarioCucina(this);
    s.weekStartsMonday = settimanaDaLunedi;
    s.onChange = [self](const DateTimeRange &r) {
        if (!self || !r.start.isValid())
            return;
        self->m_giorno = r;
        if (self->m_contenuto)
            self->m_contenuto->impostaGiorno(r);
    };
    return s;
}

GateCucina *PaginaGiornoCucina::gate(Fabbrica crea, QWidget *parent) {
    QPointer<PaginaGiornoCucina> self(this);
    return new GateCucina(
        [self, crea](QWidget *context, const QString &cucina) -> QWidget * {
            ContenutoGiornoCucina *c =
                crea(cucina, self ? self->m_giorno : DateTimeRange{}, context);
            if (self)
                self->m_contenuto = c;
            return c;
        },
        {}, {}, parent);
}

} // namespace orv
