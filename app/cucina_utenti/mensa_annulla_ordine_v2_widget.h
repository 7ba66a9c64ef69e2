#pragma once

#include "backend/schema/app2_carrello_record.h"
#include "backend/schema/app2_ordini_raggruppati_record.h"
#include "backend/schema/app2_ordini_record.h"
#include "cucina_utenti/pezzi_mensa.h"
#include "platform/core/stream.h"
#include "tessel_flow/utils/tessel_flow_model.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

namespace orv {

class MenuBottomModel;

class MensaAnnullaOrdineV2Model : public TesselFlowModel {
public:
    void initState(QWidget *context) override;
    void dispose() override;

    // True until the line has been cancelled from this opening of the page.
    bool annullabile = true;
    std::unique_ptr<MenuBottomModel> menuBottomModel;
};

// The page of route "mensaAnnullaOrdineV2": one order line and the button
// that cancels it, offered only for the user's own line of the user's kitchen.
class MensaAnnullaOrdineV2Widget : public QWidget {
    Q_OBJECT
public:
    explicit MensaAnnullaOrdineV2Widget(
        std::optional<App2OrdiniRecord> prodottoSelezionatoDaListaOrdini = std::nullopt,
        QWidget *parent = nullptr);

    const std::optional<App2OrdiniRecord> &prodottoSelezionatoDaListaOrdini() const {
        return m_prodottoSelezionatoDaListaOrdini;
    }
    MensaAnnullaOrdineV2Model *modello() const { return m_model; }

private:
    QWidget *contenuto(QWidget *parent, const QString &cucina);
    QWidget *scheda(QWidget *parent, const QString &cucina);
    void mostraScheda();
    QCoro::Task<void> annulla();

    std::optional<App2OrdiniRecord> m_prodottoSelezionatoDaListaOrdini;
    MensaAnnullaOrdineV2Model *m_model = nullptr;

    QString m_cucina;
    LettureGiornoMensa m_letture;
    QPointer<QWidget> m_area;
    QPointer<QWidget> m_scheda;
};

} // namespace orv
