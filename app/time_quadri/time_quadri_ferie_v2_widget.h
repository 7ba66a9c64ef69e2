#pragma once

#include "backend/schema/ferie_record.h"
#include "tessel_flow/router/nav.h"
#include "time_quadri/modelli_quadri.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

namespace orv {

class CorniceQuadri;
class ListaSchedeQuadri;

// The page of route "timeQuadriFerieV2": leave requests decided in two
// levels, by the referent (first level, written here), then by the manager or
// the HR office (through the server).
class TimeQuadriFerieV2Widget : public QWidget, public PaginaRiposabile {
    Q_OBJECT
public:
    explicit TimeQuadriFerieV2Widget(QWidget *parent = nullptr);

    std::any scelte() const override;
    void riprendiScelte(const std::any &scelte) override;

    TimeQuadriFerieV2Model *modello() const { return m_model; }
    CorniceQuadri *cornice() const { return m_cornice; }

    // The view for the signed-in user: "referente", "hr" or "quadro".
    static QString vistaPerUtente(qint64 grado, bool mansionePersonale);

private:
    enum class Azioni { diretta, rivalutazione, primoLivello, nessuna };

    QString chiaveVista() const;
    QWidget *costruisciVista(const QString &chiave, QWidget *parent);
    QWidget *vistaReferente(QWidget *parent);
    QWidget *vistaQuadro(QWidget *parent);
    QWidget *vistaHR(QWidget *parent);
    ListaSchedeQuadri *lista(const QList<std::pair<QString, QVariant>> &filtri,
                             TesselFlowDynamicModels<TimeQuadroFerieModel> *modelli,
                             const QString &prefisso, Azioni azioni, bool vistaHR,
                             std::optional<ResultMap> *esitoApprova,
                             std::optional<ResultMap> *esitoRifiuta, QWidget *parent);
    AsyncAction azione(const FerieRecord &richiesta, const QString &verbo, Azioni azioni,
                       QPointer<QWidget> lista, std::optional<ResultMap> *esito);

    struct PrimoLivelloScritto {
        FerieRecord richiesta;
        std::optional<TutteLeRichiesteRecord> voce;
    };
    // Re-reads the request, finds its index entry and writes both in one
    // batch; none when the request moved on or the write failed (shown while
    // the page `self` is there). The first-level flows go on without the page.
    static QCoro::Task<std::optional<PrimoLivelloScritto>>
    scriviPrimoLivello(QPointer<TimeQuadriFerieV2Widget> self, FerieRecord richiesta, QString campo,
                       QVariant valore, QString campoIndice, bool approvazione);
    static QCoro::Task<void> approvaPrimoLivello(QPointer<TimeQuadriFerieV2Widget> self,
                                                 FerieRecord richiesta);
    static QCoro::Task<void> rifiutaPrimoLivello(QPointer<TimeQuadriFerieV2Widget> self,
                                                 FerieRecord richiesta);
    // The request read again, when it still waits for the user at the first level.
    static QCoro::Task<std::optional<FerieRecord>> richiestaAncoraMia(FerieRecord richiesta);
    static QCoro::Task<std::optional<TutteLeRichiesteRecord>>
    vocePrimoLivello(FerieRecord richiesta);

    TimeQuadriFerieV2Model *m_model = nullptr;
    CorniceQuadri *m_cornice = nullptr;
};

} // namespace orv
