#pragma once

#include "backend/backend.h"
#include "components/navigazione/componenti_condivisi.h"
#include "components/navigazione/menu_bottom.h"
#include "custom_code/actions/result_map.h"
#include "platform/core/stream.h"
#include "tessel_flow/router/nav.h"
#include "time_utenti/richieste/logica_ricerca_richieste.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

namespace orv {

class AreaCliccabile;
class BarraCercaRichieste;
class PannelloRichieste;

class TimeCalendarioV2Model : public TesselFlowModel {
public:
    void initState(QWidget *context) override;
    void dispose() override;

    std::unique_ptr<HeaderGenericoModel> headerGenericoModel;
    // The result of the last withdrawal.
    ResultMap eliminaRisultato;
    std::unique_ptr<MenuBottomModel> menuBottomModel;
};

// Where a re-evaluation is to be sent: the source document's id, or the
// error of the read that looked for it.
struct SorgenteRivalutazione {
    std::optional<QString> documentId;
    std::optional<QString> errore;
};

// The source document of a freshly read request (the leave's own document
// looked up by code, number and company when the index lacks its id).
QCoro::Task<SorgenteRivalutazione> risolviDocumentIdSorgente(TutteLeRichiesteRecord record);

// The page of route "timeCalendarioV2": the employee's requests. Elements:
// "richieste_cerca" (the header's search/close button), the actions
// "azione_ferie", "azione_permesso", "azione_timbratura", "azione_assenza",
// "azione_trasferta", the search bar (BarraCercaRichieste) and the panel
// (PannelloRichieste); the bottom bar's "bottone_sinistra" and "bottone_home".
class TimeCalendarioV2Widget : public QWidget, public PaginaRiposabile {
    Q_OBJECT
public:
    explicit TimeCalendarioV2Widget(QWidget *parent = nullptr);
    ~TimeCalendarioV2Widget() override;

    // The search (open, text, kind) and the tab.
    std::any scelte() const override;
    void riprendiScelte(const std::any &scelte) override;

    QString query() const { return m_query; }
    std::optional<TipoRiga> tipo() const { return m_tipo; }
    PannelloRichieste *pannello() const { return m_pannello; }
    TimeCalendarioV2Model *modello() const { return m_model; }
    // How many times the page was rebuilt (after a sheet, a withdrawal…).
    int ricostruzioni() const { return m_ricostruzioni; }

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    void ricostruisci();
    void mostraCima();
    void apriChiudiRicerca();
    void leggiUtente();
    QCoro::Task<void> apriFoglio(QWidget *foglio);
    QCoro::Task<void> eliminaRichiesta(VoceRichiesta voce);
    QCoro::Task<void> rivaluta(VoceRichiesta voce);
    QCoro::Task<void> chiediRivalutazione(TutteLeRichiesteRecord record);
    QCoro::Task<void> apriMalattia(VoceRichiesta voce);

    TimeCalendarioV2Model *m_model = nullptr;
    bool m_ricercaAperta = false;
    QString m_query;
    std::optional<TipoRiga> m_tipo;
    int m_ricostruzioni = 0;
    AreaCliccabile *m_cerca = nullptr;
    QWidget *m_posto = nullptr;
    QPointer<QWidget> m_azioni;
    QPointer<BarraCercaRichieste> m_barra;
    PannelloRichieste *m_pannello = nullptr;
    core::Subscription m_utente;
};

} // namespace orv
