#pragma once

#include "componenti_a/componenti/componenti_time/pezzi_foglio.h"
#include "custom_code/actions/result_map.h"
#include "platform/core/stream.h"
#include "tessel_flow/utils/form_field_controller.h"
#include "tessel_flow/utils/tessel_flow_model.h"

#include <QStringList>

#include <memory>
#include <optional>

class QHBoxLayout;
class QLineEdit;

namespace orv {

class PeriodoRichiesta;

class TimeBSheetRichiediAssenzaGiustificataModel : public TesselFlowModel {
public:
    bool tipoBloccato = false;
    std::optional<QString> tipo;
    std::unique_ptr<FormFieldController<QString>> tipoController;
    ResultMap risultatoOrario;
    ResultMap risultatoGiornaliero;

    void initState(QWidget *) override {}
    void dispose() override {}
};

// The justified absence sheet: a kind from the list every company shares,
// then its period as whole days or, for two kinds, as start and end with
// their times, and a note.
class TimeBSheetRichiediAssenzaGiustificataWidget : public FoglioRichiesta {
    Q_OBJECT
public:
    explicit TimeBSheetRichiediAssenzaGiustificataWidget(QWidget *parent = nullptr);
    TimeBSheetRichiediAssenzaGiustificataModel *model() const { return m_model; }

private:
    void mostraTipi(const std::optional<QStringList> &tipi);
    void tipoScelto(const QString &tipo);
    void costruisciModulo(bool oraria);
    void ricomincia();
    QCoro::Task<void> invia(bool oraria);

    TimeBSheetRichiediAssenzaGiustificataModel *m_model = nullptr;
    QWidget *m_rigaTipo = nullptr;
    QHBoxLayout *m_layoutTipo = nullptr;
    std::optional<QStringList> m_tipi;
    bool m_tipiArrivati = false;
    bool m_tipiFalliti = false;
    PeriodoRichiesta *m_periodo = nullptr;
    QLineEdit *m_note = nullptr;
    BottoneFoglio *m_invia = nullptr;
    core::Subscription m_liste;
};

} // namespace orv
