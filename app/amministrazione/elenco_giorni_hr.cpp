#include "amministrazione/elenco_giorni_hr.h"

#include "amministrazione/ricalcolo_periodo_logic.h"
#include "backend/backend.h"
#include "componenti_a/componenti/hr/avviso_lista_vuota/avviso_lista_vuota.h"
#include "components/giorno_hr/time_computo_giornaliero_quadro_v11_widget.h"
#include "components/navigazione/stato_query.h"
#include "components/navigazione/testo_con_stile.h"
#include "tessel_flow/theme/tessel_flow_theme.h"

#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace orv {

ElencoGiorniHR::ElencoGiorniHR(FiltroGiorniHR filtro, QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("elenco_giorni_hr"));
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    if (filtro.azienda.isEmpty()) {
        m_attesa = false;
        mostraAlPosto(
            new AvvisoListaVuota(QStringLiteral("Scegli un'azienda per vedere i giorni"), this));
        return;
    }
    if (filtro.idUtente && *filtro.idUtente == 0) {
        m_attesa = false;
        mostraAlPosto(
            new AvvisoListaVuota(QStringLiteral("Questo dipendente non ha un numero ID"), this));
        return;
    }
    mostraAlPosto(statoQuery(StatoConnessione::inAttesa, false, this));

    QueryOptions opzioni;
    opzioni.limit = kLimiteGiorniHR;
    opzioni.queryBuilder = [filtro](db::Query q) {
        q = q.where(QStringLiteral("data"), db::Op::GreaterOrEqual, filtro.inizio)
                .where(QStringLiteral("data"), db::Op::Less, fineElencoGiorni(filtro.fine))
                .where(QStringLiteral("azienda"), db::Op::Equal, filtro.azienda);
        if (filtro.idUtente)
            q = q.where(QStringLiteral("IdUtente"), db::Op::Equal, *filtro.idUtente);
        return q.orderBy(QStringLiteral("data"), db::Direction::Descending);
    };
    QPointer<ElencoGiorniHR> io(this);
    m_sottoscrizione = queryTimeComputoGiornalieroRecord(opzioni).subscribe(
        [io](const QList<TimeComputoGiornalieroRecord> &giorni) {
            if (io)
                io->mostra(giorni);
        },
        [io](const core::StreamError &errore) {
            qWarning() << "elenco giorni HR:" << errore.code << errore.message;
            if (io && io->m_attesa) {
                io->m_attesa = false;
                io->mostraAlPosto(statoQuery(StatoConnessione::conclusa, false, io));
            }
        });
}

void ElencoGiorniHR::mostraAlPosto(QWidget *w) {
    if (m_avviso) {
        m_avviso->hide();
        m_avviso->deleteLater();
    }
    m_avviso = w;
    layout()->addWidget(w);
}

void ElencoGiorniHR::mostra(const QList<TimeComputoGiornalieroRecord> &giorni) {
    if (!m_contenuto) {
        auto *area = new QScrollArea(this);
        area->setObjectName(QStringLiteral("elenco_giorni_scroll"));
        area->setFrameShape(QFrame::NoFrame);
        area->setWidgetResizable(true);
        area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        auto *interno = new QWidget(area);
        m_contenuto = new QVBoxLayout(interno);
        m_contenuto->setContentsMargins(0, 0, 0, 0);
        m_contenuto->setSpacing(6);
        area->setWidget(interno);
        mostraAlPosto(area);
    }
    m_attesa = false;
    QWidget *interno = m_contenuto->parentWidget();
    while (QLayoutItem *item = m_contenuto->takeAt(0)) {
        if (item->widget() && item->widget()->objectName() == QLatin1String("avviso_limite"))
            delete item->widget();
        delete item;
    }
    QHash<QString, QPointer<TimeComputoGiornalieroQuadroV11Widget>> tenute;
    m_ordine.clear();
    for (const TimeComputoGiornalieroRecord &r : giorni) {
        const QString id = r.reference().id();
        QPointer<TimeComputoGiornalieroQuadroV11Widget> scheda = m_schede.take(id);
        if (scheda) {
            scheda->impostaRecord(r);
            scheda->impostaDati(datiCardDaRecord(r));
        } else {
            scheda = new TimeComputoGiornalieroQuadroV11Widget(datiCardDaRecord(r), interno);
            scheda->setObjectName(QStringLiteral("Keyxdt_") + id);
            scheda->impostaRecord(r);
        }
        m_contenuto->addWidget(scheda);
        tenute.insert(id, scheda);
        m_ordine << id;
    }
    // Cards of days no longer listed go.
    for (const auto &vecchia : std::as_const(m_schede))
        if (vecchia)
            vecchia->deleteLater();
    m_schede = tenute;
    if (giorni.size() >= kLimiteGiorniHR) {
        const auto t = TesselFlowTheme::of(this);
        QLabel *avviso = testoConStile(
            QStringLiteral("Sono i primi 3000 giorni del periodo: restringi le date o scegli una "
                           "persona per vederli tutti."),
            t->bodyMedium().override({.color = t->error()}), interno);
        avviso->setObjectName(QStringLiteral("avviso_limite"));
        avviso->setAlignment(Qt::AlignCenter);
        avviso->setWordWrap(true);
        m_contenuto->addWidget(avviso);
    }
    m_contenuto->addStretch();
    applicaFiltro();
}

void ElencoGiorniHR::impostaFiltroAlert(bool attivo) {
    m_filtroAlert = attivo;
    applicaFiltro();
}

void ElencoGiorniHR::applicaFiltro() {
    for (TimeComputoGiornalieroQuadroV11Widget *s : schede())
        s->setVisible(!m_filtroAlert || !s->dati().warnings.isEmpty());
}

QList<TimeComputoGiornalieroQuadroV11Widget *> ElencoGiorniHR::schede() const {
    QList<TimeComputoGiornalieroQuadroV11Widget *> out;
    for (const QString &id : m_ordine)
        if (TimeComputoGiornalieroQuadroV11Widget *s = m_schede.value(id))
            out << s;
    return out;
}

} // namespace orv
