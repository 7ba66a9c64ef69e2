#pragma once

#include "backend/schema/app2_ordini_record.h"

#include <QWidget>

#include <optional>

namespace orv {

// The page of route "mensaAnnullaOrdineV2".
class MensaAnnullaOrdineV2Widget : public QWidget {
    Q_OBJECT
public:
    explicit MensaAnnullaOrdineV2Widget(
        std::optional<App2OrdiniRecord> prodottoSelezionatoDaListaOrdini = std::nullopt,
        QWidget *parent = nullptr);

    const std::optional<App2OrdiniRecord> &prodottoSelezionatoDaListaOrdini() const {
        return m_prodottoSelezionatoDaListaOrdini;
    }

private:
    std::optional<App2OrdiniRecord> m_prodottoSelezionatoDaListaOrdini;
};

} // namespace orv
