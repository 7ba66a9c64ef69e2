#pragma once

#include "backend/schema/users_record.h"
#include "componenti_a/componenti/hr/h_rnome_gerarchia/h_rnome_gerarchia_widget.h"
#include "components/navigazione/segui_query.h"
#include "platform/core/stream.h"
#include "tessel_flow/utils/form_field_controller.h"
#include "tessel_flow/utils/tessel_flow_model.h"

#include <QCoro/QCoroTask>
#include <QWidget>

#include <array>
#include <memory>
#include <optional>

class QVBoxLayout;

namespace orv {

class BarraPersonale;

// Where a tile can stand in the chart; each place has its own model cache.
enum class PostoAlbero {
    direttore,
    quadro,
    capoReparto,
    sottoCapoReparto,
    saltaCapoSottoQuadro,
    saltaSottoDirettore,
    rapportoDiSalta,
};

// The organisation chart: one company's active people as a tree by grade,
// from the directors down, every list live.
class HRStaffTreeV2Widget : public QWidget {
    Q_OBJECT
public:
    explicit HRStaffTreeV2Widget(QWidget *parent = nullptr);
    ~HRStaffTreeV2Widget() override;

    std::optional<QString> aziendaScelta() const { return m_aziendaScelta; }

protected:
    // A tap on the page outside a control takes the keyboard focus away.
    void mousePressEvent(QMouseEvent *event) override;

private:
    void applicaDefaultApertura();
    void scegliAzienda(const QString &azienda);
    void costruisciBarraAzienda();
    void costruisciAlbero();
    // The tile of a person at a place, with its model from the place's cache.
    QWidget *tessera(PostoAlbero posto, const UsersRecord &persona, int indice, QWidget *parent);
    // The node or leaf of a person at a place, with the lists under it.
    QWidget *voce(PostoAlbero posto, const UsersRecord &persona, int indice, QWidget *parent);

    QStringList m_aziende;
    std::optional<QString> m_aziendaScelta;
    FormFieldController<QString> m_controller;
    std::array<std::unique_ptr<TesselFlowDynamicModels<HRnomeGerarchiaModel>>, 7> m_modelli;

    QWidget *m_postoAzienda = nullptr;
    QWidget *m_postoAlbero = nullptr;
    BarraPersonale *m_barra = nullptr;
    core::Subscription m_subUtente;
    // The perimeter's companies: refused before a first list, the tree area
    // shows the read failure (there is no company to build a tree for).
    SeguiQuery<QStringList> m_aziendeQuery;
};

} // namespace orv
