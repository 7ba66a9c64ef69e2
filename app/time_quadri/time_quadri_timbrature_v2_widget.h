#pragma once

#include "backend/schema/richieste_timbrature_record.h"
#include "time_quadri/modelli_quadri.h"
#include "time_quadri/pagina_decisioni.h"

namespace orv {

class TimeQuadroTimbraturaWidget;

using PaginaTimbrature = PaginaDecisioni<TimeQuadriTimbratureV2Model, RichiesteTimbratureRecord,
                                         TimeQuadroTimbraturaWidget>;

// The page of route "timeQuadriTimbratureV2": clock-in corrections decided once, by
// their referent or the HR office, always through the server.
class TimeQuadriTimbratureV2Widget : public PaginaTimbrature {
    Q_OBJECT
public:
    explicit TimeQuadriTimbratureV2Widget(QWidget *parent = nullptr);
};

} // namespace orv
