#pragma once

#include "amministrazione/elenco_giorni_hr.h"
#include "custom_code/actions/result_map.h"
#include "platform/core/stream.h"
#include "tessel_flow/router/nav.h"
#include "tessel_flow/utils/form_field_controller.h"
#include "tessel_flow/widgets/azioni_in_corso.h"

#include <QDateTime>
#include <QPointer>
#include <QVariant>
#include <QWidget>

class QMouseEvent;

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class QVBoxLayout;

namespace orv {

// The user's choices on the page and the outcomes shown: what the page keeps
// while it lies under other pages.
struct TimeHRTimbratureV2Scelte {
    bool filtroAlert = false;
    bool periodoPronto = false;
    bool mostraAzioni = true;
    std::optional<qint64> idUtenteScelto;
    std::optional<QString> nomeUtenteScelto;
    std::optional<QString> aziendaScelta;
    std::optional<QDateTime> inizioPeriodo;
    std::optional<QDateTime> finePeriodo;
    std::optional<ResultMap> esitoGiorniMancanti;
    std::optional<ResultMap> esitoSimulazione;
    std::optional<ResultMap> esitoRicalcolo;
    std::optional<ResultMap> esitoExportLight;
    std::optional<ResultMap> esitoExportAll;
};

// The page's state: the choices and what follows the data.
struct TimeHRTimbratureV2Model : TimeHRTimbratureV2Scelte {
    int pendingTotale = 0;
    std::optional<int> pendingIniziale;
    std::unique_ptr<FormFieldController<QString>> aziendaController;
};

// The HR office's view of a company's computed days: company, period and
// person, the live day cards and the period-wide operations.
class TimeHRTimbratureV2Widget : public QWidget, public PaginaRiposabile {
    Q_OBJECT
public:
    explicit TimeHRTimbratureV2Widget(QWidget *parent = nullptr);
    ~TimeHRTimbratureV2Widget() override;

    // Under other pages: company, period, person, the "Alert" filter, whether
    // the period operations are open and their last outcomes are kept.
    std::any scelte() const override;
    void riprendiScelte(const std::any &scelte) override;
    bool lavoroInCorso() const override;

    TimeHRTimbratureV2Model &modello() { return m_model; }
    ElencoGiorniHR *elenco() const { return m_elenco; }
    // Rebuilds what follows the model: buttons, person header, list, bar.
    void aggiorna();

protected:
    // A tap outside a control takes the keyboard focus away.
    void mousePressEvent(QMouseEvent *event) override;

private:
    QCoro::Task<void> applicaDefaultApertura();
    QCoro::Task<void> contaPending();
    QCoro::Task<void> scegliData(bool inizio);
    QCoro::Task<void> completaCalendario();
    QCoro::Task<void> ricalcolaAzienda();
    QCoro::Task<void> esporta(QString modo);
    QCoro::Task<void> scegliPersona();
    void sceltaAzienda(const std::optional<QString> &azienda);
    QWidget *rigaAzienda(QWidget *parent);
    QWidget *rigaPeriodo(QWidget *parent);
    QWidget *azioniPeriodo(QWidget *parent);
    QWidget *rigaBottoni(QWidget *parent);
    QWidget *intestazionePersona(QWidget *parent);
    QWidget *barra(QWidget *parent);
    void sostituisci(QWidget *&posto, QWidget *nuovo);

    TimeHRTimbratureV2Model m_model;
    // The period operations running now (by button), across rebuilds.
    AzioniInCorso m_inCorso;
    bool m_autoSelezioneTentata = false;
    // The user's record: the opening defaults run again on each one, and the
    // company row follows the user's company.
    core::Subscription m_subUtente;
    QWidget *m_rigaAzienda = nullptr;
    QString m_aziendaRiga;
    QVBoxLayout *m_colonna = nullptr;
    QWidget *m_periodo = nullptr;
    QWidget *m_azioni = nullptr;
    QWidget *m_bottoni = nullptr;
    QWidget *m_persona = nullptr;
    QWidget *m_postoElenco = nullptr;
    QPointer<ElencoGiorniHR> m_elenco;
    QWidget *m_barra = nullptr;
    QString m_chiaveElenco;
};

} // namespace orv
