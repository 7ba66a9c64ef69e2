#pragma once

#include "backend/schema/app2_carrello_record.h"
#include "backend/schema/app2_ordini_record.h"
#include "tessel_flow/utils/date_time_range.h"
#include "tessel_flow/utils/tessel_flow_model.h"

#include <QPointer>
#include <QWidget>

#include <memory>

namespace orv {

class BottoneIconaNavModel;
class MenuBottomModel;

class MensaListaOrdiniV2Model : public TesselFlowModel {
public:
    void initState(QWidget *context) override;
    void dispose() override;

    std::unique_ptr<BottoneIconaNavModel> bottoneIconaNavModel;
    // From 00:00 to 23:59 of the chosen day; today when the page opens.
    DateTimeRange giornoScelto;
    std::unique_ptr<MenuBottomModel> menuBottomModel;
};

// The page of route "mensaListaOrdiniV2": the user's order lines of one day,
// what the day costs and the takeaway toggles.
class MensaListaOrdiniV2Widget : public QWidget {
    Q_OBJECT
public:
    explicit MensaListaOrdiniV2Widget(QWidget *parent = nullptr);

    MensaListaOrdiniV2Model *modello() const { return m_model; }

private:
    void ricostruisci();
    QWidget *righe(QWidget *parent, const QString &cucina);
    QWidget *riga(const App2OrdiniRecord &r, QWidget *parent);
    QWidget *totali(QWidget *parent, const QString &cucina);
    QWidget *bloccoTotali(const App2CarrelloRecord &c, QWidget *parent);

    MensaListaOrdiniV2Model *m_model = nullptr;
    QPointer<QWidget> m_corpo;
};

} // namespace orv
