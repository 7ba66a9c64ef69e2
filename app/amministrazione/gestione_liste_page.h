#pragma once

#include <QString>
#include <QWidget>

#include <optional>

namespace orv {

// The page of route "GestioneListe".
class GestioneListePage : public QWidget {
    Q_OBJECT
public:
    explicit GestioneListePage(std::optional<QString> azienda = std::nullopt,
                               QWidget *parent = nullptr);

    const std::optional<QString> &azienda() const { return m_azienda; }

private:
    std::optional<QString> m_azienda;
};

} // namespace orv
