#pragma once

#include "backend/schema/richieste_timbrature_record.h"
#include "time_quadri/modelli_quadri.h"

#include <QWidget>

namespace orv {

class CorniceQuadri;
class ListaSchedeQuadri;

// The page of route "timeQuadriTimbratureV2": clock-in corrections decided once, by
// their referent or the HR office, always through the server.
class TimeQuadriTimbratureV2Widget : public QWidget {
    Q_OBJECT
public:
    explicit TimeQuadriTimbratureV2Widget(QWidget *parent = nullptr);

    TimeQuadriTimbratureV2Model *modello() const { return m_model; }
    CorniceQuadri *cornice() const { return m_cornice; }

private:
    QString chiaveVista() const;
    QWidget *costruisciVista(const QString &chiave, QWidget *parent);
    ListaSchedeQuadri *lista(const QString &stato, bool vistaHR,
                             TesselFlowDynamicModels<TimeQuadroTimbraturaModel> *modelli,
                             const QString &prefisso, std::optional<ResultMap> *esitoApprova,
                             std::optional<ResultMap> *esitoRifiuta, QWidget *parent);

    TimeQuadriTimbratureV2Model *m_model = nullptr;
    CorniceQuadri *m_cornice = nullptr;
};

} // namespace orv
