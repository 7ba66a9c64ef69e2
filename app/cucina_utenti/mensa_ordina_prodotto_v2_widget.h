#pragma once

#include "backend/schema/app2_carrello_record.h"
#include "backend/schema/app2_menu_record.h"
#include "backend/schema/app2_ordini_raggruppati_record.h"
#include "backend/schema/app2_ordini_record.h"
#include "backend/schema/info_utenti_record.h"
#include "cucina_utenti/pezzi_mensa.h"
#include "platform/core/stream.h"
#include "tessel_flow/utils/form_field_controller.h"
#include "tessel_flow/utils/tessel_flow_model.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

class QVBoxLayout;

namespace orv {

class MenuBottomModel;

class MensaOrdinaProdottoV2Model : public TesselFlowModel {
public:
    void initState(QWidget *context) override;
    void dispose() override;

    // True until an order has been written from this opening of the page.
    bool ordinabile = true;
    std::optional<App2OrdiniRecord> rigaScritta;
    std::unique_ptr<FormFieldController<QStringList>> sceltaAllergeni;
    std::unique_ptr<FormFieldController<QStringList>> sceltaSpeciali;
    std::unique_ptr<MenuBottomModel> menuBottomModel;
};

// The page of route "mensaOrdinaProdottoV2": one dish of the day and the
// button that orders one portion of it.
class MensaOrdinaProdottoV2Widget : public QWidget {
    Q_OBJECT
public:
    explicit MensaOrdinaProdottoV2Widget(
        std::optional<App2MenuRecord> prodottoSelezionatoDaMenu = std::nullopt,
        QWidget *parent = nullptr);

    const std::optional<App2MenuRecord> &prodottoSelezionatoDaMenu() const {
        return m_prodottoSelezionatoDaMenu;
    }
    MensaOrdinaProdottoV2Model *modello() const { return m_model; }

private:
    QWidget *contenuto(QWidget *parent, const QString &cucina);
    QWidget *scheda(QWidget *parent, const QString &cucina);
    void mostraScheda();
    QCoro::Task<void> ordina(QString cucina);

    std::optional<App2MenuRecord> m_prodottoSelezionatoDaMenu;
    MensaOrdinaProdottoV2Model *m_model = nullptr;

    // What the live queries last delivered, for the content now shown.
    QString m_cucina;
    LettureGiornoMensa m_letture;
    std::optional<std::optional<InfoUtentiRecord>> m_voceInfo;
    bool m_voceFallita = false;
    QPointer<QWidget> m_area;
    QPointer<QWidget> m_scheda;
    core::Subscription m_ascoltoVoce;
};

} // namespace orv
