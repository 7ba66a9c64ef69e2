#pragma once

#include "backend/schema/app2_menu_record.h"

#include <QWidget>

#include <optional>

namespace orv {

// The page of route "ChefCreaPiattoV2".
class ChefCreaPiattoV2Widget : public QWidget {
    Q_OBJECT
public:
    explicit ChefCreaPiattoV2Widget(std::optional<App2MenuRecord> piattoDaDuplicare = std::nullopt,
                                    QWidget *parent = nullptr);

    const std::optional<App2MenuRecord> &piattoDaDuplicare() const { return m_piattoDaDuplicare; }

private:
    std::optional<App2MenuRecord> m_piattoDaDuplicare;
};

} // namespace orv
