#pragma once

#include "backend/schema/richieste_record.h"
#include "time_quadri/modelli_quadri.h"
#include "time_quadri/pagina_decisioni.h"

namespace orv {

class TimeQuadroPermessiWidget;

using PaginaPermessi =
    PaginaDecisioni<TimeQuadriPermessiV2Model, RichiesteRecord, TimeQuadroPermessiWidget>;

// The page of route "timeQuadriPermessiV2": permit requests decided once, by
// their referent or the HR office, always through the server.
class TimeQuadriPermessiV2Widget : public PaginaPermessi {
    Q_OBJECT
public:
    explicit TimeQuadriPermessiV2Widget(QWidget *parent = nullptr);
};

} // namespace orv
