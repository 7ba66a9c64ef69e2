#pragma once

#include "backend/schema/users_record.h"
#include "componenti_a/componenti/hr/h_rnome_gerarchia/h_rnome_gerarchia_widget.h"
#include "components/navigazione/segui_query.h"
#include "platform/core/stream.h"
#include "tessel_flow/router/nav.h"
#include "tessel_flow/utils/form_field_controller.h"
#include "tessel_flow/utils/tessel_flow_model.h"

#include <QCoro/QCoroTask>
#include <QSet>
#include <QTimer>
#include <QWidget>

#include <array>
#include <memory>
#include <optional>

class QScrollArea;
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
class HRStaffTreeV2Widget : public QWidget, public PaginaRiposabile {
    Q_OBJECT
public:
    explicit HRStaffTreeV2Widget(QWidget *parent = nullptr);
    ~HRStaffTreeV2Widget() override;

    std::optional<QString> aziendaScelta() const { return m_aziendaScelta; }
    QScrollArea *scorrimento() const { return m_scorri; }

    // The company, the open nodes (each by the ids of the people from the
    // director down) and the tile at the top of the view.
    std::any scelte() const override;
    void riprendiScelte(const std::any &scelte) override;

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
    // The node or leaf of a person at a place, with the lists under it;
    // `percorso` names the nodes above it.
    QWidget *voce(PostoAlbero posto, const UsersRecord &persona, int indice, QWidget *parent,
                  const QString &percorso);
    // Brings the tile kept at the top of the view back there, while the
    // tree opened again still grows.
    void riportaInCima();

    QStringList m_aziende;
    std::optional<QString> m_aziendaScelta;
    FormFieldController<QString> m_controller;
    std::array<std::unique_ptr<TesselFlowDynamicModels<HRnomeGerarchiaModel>>, 7> m_modelli;

    QWidget *m_postoAzienda = nullptr;
    QWidget *m_postoAlbero = nullptr;
    QScrollArea *m_scorri = nullptr;
    // Built again under the user's choices: the nodes to open as they
    // appear, and the tile to bring back to the top of the view.
    QSet<QString> m_apertiDaRiprendere;
    QString m_inCima;
    int m_scartoInCima = 0;
    QTimer m_tempoInCima;
    int m_tentativiInCima = 0;
    BarraPersonale *m_barra = nullptr;
    core::Subscription m_subUtente;
    // The perimeter's companies: refused before a first list, the tree area
    // shows the read failure (there is no company to build a tree for).
    SeguiQuery<QStringList> m_aziendeQuery;
};

} // namespace orv
