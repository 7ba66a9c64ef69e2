#pragma once

#include "amministrazione/logica_incarichi_lista.h"
#include "backend/schema/info_utenti_record.h"
#include "components/elenco_aziende/liste_ereditate.h"
#include "platform/core/clock.h"
#include "platform/core/stream.h"
#include "platform/ui/long_list.h"
#include "tessel_flow/router/nav.h"

#include <QCoro/QCoroTask>
#include <QWidget>

#include <memory>
#include <optional>

class QLineEdit;
class QVBoxLayout;

namespace orv {

class AutocompleteOptionsList;
class BarraPersonale;

// The page "Personale": the HR copies of the people of the user's perimeter,
// with company, order and role filters, a search, the safety roles of each
// person, and the invitations of new employees.
class HRDipendentiSearchV2Widget : public QWidget, public PaginaRiposabile {
    Q_OBJECT
public:
    explicit HRDipendentiSearchV2Widget(QWidget *parent = nullptr);
    ~HRDipendentiSearchV2Widget() override;

    std::any scelte() const override;
    void riprendiScelte(const std::any &scelte) override;

    // The rows that exist (those near the view), in order.
    QList<QWidget *> righe() const;
    ui::LongListView *vista() const { return m_vista; }
    // The records behind the rows now shown.
    QList<InfoUtentiRecord> mostrati() const { return m_mostratiOra; }
    // The autocomplete suggestions now offered.
    QStringList suggerimenti() const;

protected:
    void resizeEvent(QResizeEvent *) override;
    // A tap outside a control takes the keyboard focus away.
    void mousePressEvent(QMouseEvent *event) override;

private:
    void ascoltaIncarichi(const QStringList &aziende);
    // The people of the perimeter's companies (every company for the platform
    // operator), read with the companies in the query.
    void ascoltaPersone(const QStringList &aziende);
    void ridisegna();
    void costruisciFiltri(const QStringList &sceltaAziende);
    void costruisciElenco(const QList<InfoUtentiRecord> &elenco);
    void testoModificato();
    void eseguiRicerca();
    // The people of the shown list the search text finds, in the search's order.
    QList<InfoUtentiRecord> cerca(const QString &testo) const;
    void aggiornaSuggerimenti();
    void scegliSuggerimento(const QString &testo);
    QCoro::Task<void> apriInviti();
    void apriScheda(const InfoUtentiRecord &record);

    QStringList m_aziendePerimetro;
    std::optional<QString> m_aziendaSelezionata;
    OrdinamentoPersonale m_ordine = OrdinamentoPersonale::numeroId;
    IncarichiPerEmail m_incarichi;
    QStringList m_aziendeIncarichi;
    FiltroIncarico m_filtro = FiltroIncarico::tutti;
    QList<InfoUtentiRecord> m_risultati;
    // The text the last search ran with (the field may hold a suggestion
    // taken since).
    QString m_testoCercato;
    // Built again under the user's search: it runs again once the people are
    // there.
    bool m_ricercaDaRifare = false;
    bool m_ripresa = false;
    // None while the people list has not arrived.
    std::optional<QList<InfoUtentiRecord>> m_persone;
    // The companies the people query was made for (kTutte: all).
    std::optional<QStringList> m_aziendePersone;
    bool m_letturaFallita = false;
    // The shown list of the last build: what a search runs over.
    QList<InfoUtentiRecord> m_mostrati;
    QList<InfoUtentiRecord> m_mostratiOra;

    QLineEdit *m_cerca = nullptr;
    AutocompleteOptionsList *m_suggerimenti = nullptr;
    QWidget *m_postoFiltri = nullptr;
    QWidget *m_postoFiltroIncarico = nullptr;
    QWidget *m_postoStato = nullptr;
    // One row of the list: a person and the safety roles shown with them.
    struct RigaPersonale {
        InfoUtentiRecord record;
        std::optional<IncarichiPersona> incarichi;
    };
    QWidget *m_scorri = nullptr;
    ui::LongListView *m_vista = nullptr;
    ui::KeyedListModel<RigaPersonale> *m_righe = nullptr;
    BarraPersonale *m_barra = nullptr;
    // What the filter drop-downs were last built from: rebuilt only when it changes.
    QString m_chiaveFiltri;
    std::unique_ptr<core::TimerToken> m_timerRicerca;

    core::Subscription m_subPerimetro;
    core::Subscription m_subIncarichi;
    core::Subscription m_subPersone;
    core::Subscription m_subUtente;
};

} // namespace orv
