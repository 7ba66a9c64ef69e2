#pragma once

#include "backend/schema/richieste_record.h"
#include "time_quadri/modelli_quadri.h"

#include <QWidget>

namespace orv {

class CorniceQuadri;
class ListaSchedeQuadri;

// The page of route "timeQuadriPermessiV2": permit requests decided once, by
// their referent or the HR office, always through the server.
class TimeQuadriPermessiV2Widget : public QWidget {
    Q_OBJECT
public:
    explicit TimeQuadriPermessiV2Widget(QWidget *parent = nullptr);

    TimeQuadriPermessiV2Model *modello() const { return m_model; }
    CorniceQuadri *cornice() const { return m_cornice; }

private:
    QString chiaveVista() const;
    QWidget *costruisciVista(const QString &chiave, QWidget *parent);
    ListaSchedeQuadri *lista(const QString &stato, bool vistaHR,
                             TesselFlowDynamicModels<TimeQuadroPermessiModel> *modelli,
                             const QString &prefisso, std::optional<ResultMap> *esitoApprova,
                             std::optional<ResultMap> *esitoRifiuta, QWidget *parent);

    TimeQuadriPermessiV2Model *m_model = nullptr;
    CorniceQuadri *m_cornice = nullptr;
};

} // namespace orv
