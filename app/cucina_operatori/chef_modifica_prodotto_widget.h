#pragma once

#include "backend/schema/app2_menu_record.h"

#include <QWidget>

#include <optional>

namespace orv {

// The page of route "ChefModificaProdotto".
class ChefModificaProdottoWidget : public QWidget {
    Q_OBJECT
public:
    explicit ChefModificaProdottoWidget(
        std::optional<App2MenuRecord> prodottoSelezionatoDaChef = std::nullopt,
        QWidget *parent = nullptr);

    const std::optional<App2MenuRecord> &prodottoSelezionatoDaChef() const {
        return m_prodottoSelezionatoDaChef;
    }

private:
    std::optional<App2MenuRecord> m_prodottoSelezionatoDaChef;
};

} // namespace orv
