#pragma once

#include <QDateTime>
#include <QString>
#include <QWidget>
#include <QtGlobal>

#include <optional>

namespace orv {

// The page of route "ChefPopUp".
class ChefPopUpWidget : public QWidget {
    Q_OBJECT
public:
    explicit ChefPopUpWidget(std::optional<QDateTime> ordineClienteGiornataDataMenu = std::nullopt,
                             std::optional<qint64> ordineClienteGiornataIdUser = std::nullopt,
                             std::optional<QString> nomeUtente = std::nullopt,
                             QWidget *parent = nullptr);

    const std::optional<QDateTime> &ordineClienteGiornataDataMenu() const {
        return m_ordineClienteGiornataDataMenu;
    }
    const std::optional<qint64> &ordineClienteGiornataIdUser() const {
        return m_ordineClienteGiornataIdUser;
    }
    const std::optional<QString> &nomeUtente() const { return m_nomeUtente; }

private:
    std::optional<QDateTime> m_ordineClienteGiornataDataMenu;
    std::optional<qint64> m_ordineClienteGiornataIdUser;
    std::optional<QString> m_nomeUtente;
};

} // namespace orv
