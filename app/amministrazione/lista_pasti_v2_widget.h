#pragma once

#include "backend/schema/app2_carrello_record.h"
#include "components/navigazione/segui_query.h"
#include "custom_code/actions/result_map.h"
#include "platform/core/stream.h"
#include "platform/ui/long_list.h"
#include "tessel_flow/router/nav.h"
#include "tessel_flow/utils/form_field_controller.h"
#include "tessel_flow/utils/tessel_flow_model.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

namespace orv {

class HeaderGenericoModel;
class MenuBottomModel;

// The user's choices on the page and the summary computed for them: what the
// page keeps while it lies under other pages.
struct ListaPastiV2Scelte {
    int indice = 0;
    std::optional<double> totale;
    std::optional<QString> nomeMostrato;
    std::optional<int> numeroPasti;
    bool calcolato = false;
    std::optional<qint64> dipendenteScelto;
    std::optional<QString> aziendaScelta;
    std::optional<QDateTime> dataInizio;
    std::optional<QDateTime> dataFine;
    std::optional<ResultMap> esitoExport;
};

class ListaPastiV2Model : public TesselFlowModel, public ListaPastiV2Scelte {
public:
    void initState(QWidget *context) override;
    void dispose() override;

    int pendingTotale = 0;
    std::optional<int> conteggioPending;
    std::unique_ptr<FormFieldController<QString>> aziendaController;
    std::optional<QList<App2CarrelloRecord>> carrelliLetti;
    std::unique_ptr<HeaderGenericoModel> headerGenericoModel;
    std::unique_ptr<MenuBottomModel> menuBottomModel;
};

// The page of route "listaPastiV2": one employee's served meals of a period
// with what they cost, and the company's meal list sent by e-mail.
class ListaPastiV2Widget : public QWidget, public PaginaRiposabile {
    Q_OBJECT
public:
    explicit ListaPastiV2Widget(QWidget *parent = nullptr);

    ListaPastiV2Model *modello() const { return m_model; }

    std::any scelte() const override;
    void riprendiScelte(const std::any &scelte) override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void aggiorna();
    QWidget *rigaAzienda(QWidget *parent);
    QWidget *riepilogo(QWidget *parent);
    QWidget *tabella(QWidget *parent);
    // Follows the served carts of the chosen accounts and period; a call with
    // the same question keeps the live query and its rows.
    void seguiCarrelli();
    void carrelliCambiati();
    QWidget *rigaPasto(const App2CarrelloRecord &carrello, QWidget *parent);
    QWidget *barra(QWidget *parent);
    QCoro::Task<void> applicaDefaultApertura();
    void calcolaSePronti();
    QCoro::Task<void> eseguiCalcolo();
    // Points the live list at the chosen employee's accounts; totals stay.
    QCoro::Task<void> seguiDipendente();
    // Drops the chosen employee and what was computed for him.
    void dimenticaDipendente();
    QCoro::Task<void> scegliData(bool inizio);
    QCoro::Task<void> scegliDipendente();
    QCoro::Task<void> esporta();
    QCoro::Task<void> primoFotogramma();

    ListaPastiV2Model *m_model = nullptr;
    QPointer<QWidget> m_corpo;
    core::Subscription m_record;
    bool m_aziendaCercata = false;
    bool m_primoCalcolo = false;
    bool m_avviata = false;
    // Computations running: one let go under other pages runs again.
    int m_calcoliInCorso = 0;
    // Built again with the summary computed: the chosen employee's accounts
    // are read again before the live meal list follows them.
    bool m_accountDaRileggere = false;
    bool m_accountNonLetti = false;
    // The chosen employee's accounts in the chosen company, as last read.
    QList<db::DocumentReference> m_account;
    // The meal rows live as long as the page: a rebuild of the page or a live
    // answer keeps the widgets of the rows that stay.
    ui::KeyedListModel<App2CarrelloRecord> *m_righe = nullptr;
    ui::LongListView *m_vistaRighe = nullptr;
    // The waiting look or the read failure, until the carts arrive.
    QPointer<QWidget> m_statoRighe;
    QWidget *m_postoStato = nullptr;
    SeguiQuery<QList<App2CarrelloRecord>> m_carrelli;
    // The question the live carts answer, empty when none is followed.
    QString m_domandaCarrelli;
};

// The order detail sheet of one meal: its number, day, total and up to 10 lines.
class BSdettaglioOrdineWidget : public QWidget {
    Q_OBJECT
public:
    explicit BSdettaglioOrdineWidget(const App2CarrelloRecord &carrello, QWidget *parent = nullptr);
};

} // namespace orv
