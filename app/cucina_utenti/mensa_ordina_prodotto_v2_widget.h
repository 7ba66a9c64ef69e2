#pragma once

#include "backend/schema/app2_menu_record.h"

#include <QWidget>

#include <optional>

namespace orv {

// The page of route "mensaOrdinaProdottoV2".
class MensaOrdinaProdottoV2Widget : public QWidget {
    Q_OBJECT
public:
    explicit MensaOrdinaProdottoV2Widget(
        std::optional<App2MenuRecord> prodottoSelezionatoDaMenu = std::nullopt,
        QWidget *parent = nullptr);

    const std::optional<App2MenuRecord> &prodottoSelezionatoDaMenu() const {
        return m_prodottoSelezionatoDaMenu;
    }

private:
    std::optional<App2MenuRecord> m_prodottoSelezionatoDaMenu;
};

} // namespace orv
