#pragma once

#include "backend/schema/gruppi_aziende_rspp_record.h"
#include "rspp/componenti_archivio.h"
#include "tessel_flow/utils/tessel_flow_model.h"

#include <QStringList>
#include <QWidget>

namespace orv {

struct DatiPaginaArchivio;

// The menu's model: one button model per entry, made on its first bind.
class RsppMenuCartelleAziendeCompModel : public TesselFlowModel {
public:
    void initState(QWidget *context) override;
    void dispose() override;

    std::unique_ptr<RsppBottoneCreaModel> rsppBottoneCreaModel1;
    std::unique_ptr<RsppBottoneCreaModel> rsppBottoneCreaModel2;
    std::unique_ptr<RsppBottoneCreaModel> rsppBottoneCreaModel3;
    std::unique_ptr<RsppBottoneCreaModel> rsppBottoneCreaModel4;
};

// The folder menu: four entries, each opening its folder dialog; the menu
// closes once that dialog has closed, whatever the way.
class RsppMenuCartelleAziendeCompWidget : public QWidget {
    Q_OBJECT
public:
    RsppMenuCartelleAziendeCompWidget(QList<GruppiAziendeRsppRecord> cartelle, QStringList aziende,
                                      QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QList<GruppiAziendeRsppRecord> m_cartelle;
    QStringList m_aziende;
};

// The archive page holding `w` (its window outside one): popups opened from
// the page's controls outlive their rebuilds.
QWidget *paginaArchivioDi(QWidget *w);

// The "Crea gruppo aziende" plus button of the archive page.
QWidget *bottoneCreaGruppo(QWidget *parent, const DatiPaginaArchivio &dati);

} // namespace orv
