#pragma once

#include "components/navigazione/componenti_condivisi.h"
#include "components/navigazione/menu_bottom.h"
#include "platform/core/stream.h"
#include "rspp/ambito_rspp.h"
#include "rspp/componenti_archivio.h"
#include "rspp/vista_archivio.h"
#include "tessel_flow/utils/tessel_flow_model.h"

#include <QLineEdit>

#include <memory>

namespace orv {

// The archive page's model: scope, tab, filters and the models of its
// components. Everything here is forgotten when the page closes.
class RsppHome2Model : public TesselFlowModel {
public:
    static constexpr int kSchedaDipendenti = 1;
    static constexpr int kSchedaDocumenti = 0;

    void initState(QWidget *context) override;
    void dispose() override;

    ScopeRspp ambito;
    int scheda = kSchedaDipendenti;
    // The employees' filters and order (the search text is read from
    // `ricercaDipendente`).
    FiltriDipendenti filtriDipendenti;
    FiltriDocumenti filtriDocumenti;
    // Folder "Scaduti e superati" of the company documents and folder
    // "Non più operativi" of the employees.
    bool archivioAziendaleAperto = false;
    bool nonOperativiAperti = false;

    // The employees' search field; the page owns the widget.
    QPointer<QLineEdit> ricercaDipendente;
    std::unique_ptr<RsppHeaderModel> rsppHeaderModel;
    std::unique_ptr<RsppPlusModel> rsppPlusModel1;
    std::unique_ptr<RsppChip2righeModel> rsppChip2righeModel1;
    std::unique_ptr<RsppChip2righeModel> rsppChip2righeModel2;
    std::unique_ptr<RsppChip2righeModel> rsppChip2righeModel4;
    std::unique_ptr<RsppPlusModel> rsppPlusModel2;
    std::unique_ptr<RsppChip2righeModel> rsppChip2righeModel5;
    std::unique_ptr<MenuBottomModel> menuBottomModel;
    // The open proposals the user may review: the live count, made once with
    // the model; 0 until its first value. A change redraws the page.
    int badgeDaRivedere = 0;
    core::Subscription daRivedere;

    // The employees' filters with the search text.
    FiltriDipendenti filtriConRicerca() const;
};

} // namespace orv
