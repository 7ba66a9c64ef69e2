#pragma once

#include "backend/schema/app2_menu_record.h"
#include "tessel_flow/utils/date_time_range.h"
#include "tessel_flow/utils/tessel_flow_model.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include <memory>

namespace orv {

class HeaderGenericoModel;
class MenuBottomModel;

class MensaHomeV2Model : public TesselFlowModel {
public:
    void initState(QWidget *context) override;
    void dispose() override;

    // From 00:00 to 23:59 of the chosen day; today when the page opens.
    DateTimeRange giornoScelto;
    std::unique_ptr<HeaderGenericoModel> headerGenericoModel;
    std::unique_ptr<MenuBottomModel> menuBottomModel;
};

// The page of route "mensaHomeV2": the week calendar, the chosen day's dishes
// of the user's kitchen, the link to the user's orders and the bar. It starts
// the routing of opened notifications.
class MensaHomeV2Widget : public QWidget {
    Q_OBJECT
public:
    explicit MensaHomeV2Widget(QWidget *parent = nullptr);

    MensaHomeV2Model *modello() const { return m_model; }
    // The dishes now listed, in order.
    QList<App2MenuRecord> piattiMostrati() const { return m_piatti; }

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void ricostruisciMenu();
    QWidget *menu(QWidget *parent, const QString &cucina);
    QWidget *schedaPiatto(const App2MenuRecord &piatto, QWidget *parent);
    QCoro::Task<void> primoFotogramma();
    QCoro::Task<void> apriPiatto(App2MenuRecord piatto);
    void adattaLarghezza();

    MensaHomeV2Model *m_model = nullptr;
    QPointer<QWidget> m_colonna;
    QPointer<QWidget> m_menu;
    QList<App2MenuRecord> m_piatti;
    bool m_avviata = false;
};

} // namespace orv
