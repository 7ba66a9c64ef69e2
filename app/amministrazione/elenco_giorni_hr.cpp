/*
 * Keeps a live list of computed day cards for one company and period, or shows a notice in its
 * place. The constructor starts the query and each answer goes through arrivati to mostra, which
 * builds the view on the first data and afterwards just updates the model. Rows pass from m_giorni
 * through m_filtro to m_vista, so view rows and model rows are different numbers once the alert
 * filter hides something. m_attesa is true until the first data, the first failure or a notice
 * that needs no query.
 */
#include "amministrazione/elenco_giorni_hr.h"

#include "amministrazione/ricalcolo_periodo_logic.h"
#include "componenti_a/componenti/hr/avviso_lista_vuota/avviso_lista_vuota.h"
#include "components/giorno_hr/time_computo_giornaliero_quadro_v11_widget.h"
#include "components/navigazione/stato_query.h"
#include "components/navigazione/testo_con_stile.h"
#include "tessel_flow/theme/tessel_flow_theme.h"

#include <QLabel>
#include <QVBoxLayout>

namespace orv {

ElencoGiorniHR::ElencoGiorniHR(FiltroGiorniHR filtro, QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("elenco_giorni_hr"));
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    // Without a company no query is started, so the notice stays for the life of the widget.
    if (filtro.azienda.isEmpty()) {
        m_attesa = false;
        mostraAlPosto(
            new AvvisoListaVuota(QStringLiteral("Scegli un'azienda per vedere i giorni"), this));
        return;
    }
    // An employee id of 0 is refused here, while an absent id goes on and lists all the company's
    // employees.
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
        // The start is included and the end is excluded, with fineElencoGiorni turning the chosen
        // end into that bound. Newest first also decides what the limit cuts off: the oldest days.
        q = q.where(QStringLiteral("data"), db::Op::GreaterOrEqual, filtro.inizio)
                .where(QStringLiteral("data"), db::Op::Less, fineElencoGiorni(filtro.fine))
                .where(QStringLiteral("azienda"), db::Op::Equal, filtro.azienda);
        if (filtro.idUtente)
            q = q.where(QStringLiteral("IdUtente"), db::Op::Equal, *filtro.idUtente);
        return q.orderBy(QStringLiteral("data"), db::Direction::Descending);
    };
    // The answer may come after the list has been destroyed; the callback then does nothing.
    QPointer<ElencoGiorniHR> io(this);
    // Up to 3,000 days: the first answer is read off the UI thread.
    m_query.segui(
        queryConModifiche<TimeComputoGiornalieroRecord>(opzioni, PrimaLettura::inSottofondo), [io] {
            if (io)
                io->arrivati();
        });
}

void ElencoGiorniHR::arrivati() {
    if (m_query.dati()) {
        mostra(*m_query.dati());
        return;
    }
    // A failure replaces the waiting notice only. Once days are on screen m_attesa is false, so a
    // later error leaves them there; data that arrive after a failure still replace the error
    // notice.
    if (m_query.fallita() && m_attesa) {
        qWarning() << "elenco giorni HR:" << m_query.errore().code << m_query.errore().message;
        m_attesa = false;
        mostraAlPosto(statoQuery(StatoConnessione::conclusa, false, this));
    }
}

// The widget in place is hidden before deleteLater so that old and new are not seen together.
// Position 0 with stretch 1 keeps the main content above the limit notice and gives it the free
// height.
void ElencoGiorniHR::mostraAlPosto(QWidget *w) {
    if (m_avviso) {
        m_avviso->hide();
        m_avviso->deleteLater();
    }
    m_avviso = w;
    static_cast<QVBoxLayout *>(layout())->insertWidget(0, w, 1);
}

void ElencoGiorniHR::mostra(const RecordConModifiche<TimeComputoGiornalieroRecord> &giorni) {
    // Built once: the view, model and filter live on, so later answers do not rebuild the list.
    if (!m_vista) {
        m_giorni = new ui::KeyedListModel<TimeComputoGiornalieroRecord>(this);
        m_filtro = new ui::RowFilter(this);
        m_filtro->setSourceModel(m_giorni);
        m_vista = new ui::LongListView(this);
        m_vista->setObjectName(QStringLiteral("elenco_giorni_scroll"));
        m_vista->setSpacing(6);
        m_vista->setEstimatedRowHeight(260);
        auto *giorniModello = m_giorni;
        auto *filtro = m_filtro;
        m_vista->setRowFactory([giorniModello, filtro](const QModelIndex &i, QWidget *parent) {
            // The index counts filtered rows. With three days of which just the last has warnings,
            // row 0 of the filtered view is row 2 of the model.
            const TimeComputoGiornalieroRecord &r =
                giorniModello->value(filtro->mapToSource(i).row());
            auto *scheda =
                new TimeComputoGiornalieroQuadroV11Widget(datiCardDaRecord(r), parent, r);
            scheda->setObjectName(QStringLiteral("Keyxdt_") + r.reference().id());
            return scheda;
        });
        m_vista->setRowUpdater([giorniModello, filtro](QWidget *w, const QModelIndex &i) {
            auto *scheda = qobject_cast<TimeComputoGiornalieroQuadroV11Widget *>(w);
            if (!scheda)
                return false;
            const TimeComputoGiornalieroRecord &r =
                giorniModello->value(filtro->mapToSource(i).row());
            scheda->impostaRecordEDati(r, datiCardDaRecord(r));
            return true;
        });
        // Reads m_filtroAlert at each evaluation, so changing the flag has no effect until
        // refilter runs.
        m_filtro->setPredicate([this](int riga) {
            return !m_filtroAlert || !m_giorni->value(riga).warnings().isEmpty();
        });
        m_vista->setModel(m_filtro);
        // From here m_avviso points to the view itself. A further mostraAlPosto would delete it,
        // which the tests on m_vista and m_attesa prevent.
        mostraAlPosto(m_vista);
    }
    m_attesa = false;
    // Only modified days are marked; added and removed ones show in the new list of ids.
    QSet<QString> cambiati;
    for (const ModificaRecord &m : giorni.modifiche)
        if (m.tipo == ModificaRecord::Tipo::modificato)
            cambiati.insert(m.id);
    m_giorni->update(giorni.ids, giorni.records, cambiati);
    // Counts the loaded days, not those that pass the alert filter. Exactly 3000 also raises the
    // notice, since a full answer cannot tell whether more exist; at 2999 it goes away. The figure
    // in the text is written by hand and must follow kLimiteGiorniHR.
    const bool limite = giorni.records.size() >= kLimiteGiorniHR;
    if (limite && !m_avvisoLimite) {
        const auto t = TesselFlowTheme::of(this);
        QLabel *avviso = testoConStile(
            QStringLiteral("Sono i primi 3000 giorni del periodo: restringi le date o scegli una "
                           "persona per vederli tutti."),
            t->bodyMedium().override({.color = t->error()}), this);
        avviso->setObjectName(QStringLiteral("avviso_limite"));
        avviso->setAlignment(Qt::AlignCenter);
        avviso->setWordWrap(true);
        layout()->addWidget(avviso);
        m_avvisoLimite = avviso;
    } else if (!limite && m_avvisoLimite) {
        m_avvisoLimite->hide();
        m_avvisoLimite->deleteLater();
        m_avvisoLimite = nullptr;
    }
}

void ElencoGiorniHR::impostaFiltroAlert(bool attivo) {
    if (m_filtroAlert == attivo)
        return;
    m_filtroAlert = attivo;
    if (m_filtro)
        m_filtro->refilter();
}

TimeComputoGiornalieroQuadroV11Widget *ElencoGiorniHR::scheda(const QString &id) {
    if (!m_vista)
        return nullptr;
    // Pending layout work is done first, so that the scroll starts from up-to-date rows. A day
    // that is not loaded or is hidden by the filter gives null.
    m_vista->layoutNow();
    for (int r = 0; r < m_filtro->rowCount(); ++r)
        if (m_filtro->index(r, 0).data(ui::kRowKeyRole).toString() == id) {
            m_vista->scrollToRow(r);
            return qobject_cast<TimeComputoGiornalieroQuadroV11Widget *>(m_vista->rowWidget(id));
        }
    return nullptr;
}

int ElencoGiorniHR::giorniMostrati() const {
    // Zero until the first data arrive, as the filter does not exist before.
    return m_filtro ? m_filtro->rowCount() : 0;
}

QList<TimeComputoGiornalieroQuadroV11Widget *> ElencoGiorniHR::schede() const {
    QList<TimeComputoGiornalieroQuadroV11Widget *> out;
    if (m_vista)
        for (QWidget *w : m_vista->rowWidgets())
            if (auto *s = qobject_cast<TimeComputoGiornalieroQuadroV11Widget *>(w))
                out << s;
    return out;
}

} // namespace orv
