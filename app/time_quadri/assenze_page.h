#pragma once

#include <QString>
#include <QWidget>

#include <optional>

namespace orv {

// The page of route "TimeQuadriAssenzeV2".
class AssenzePage : public QWidget {
    Q_OBJECT
public:
    explicit AssenzePage(std::optional<QString> azienda = std::nullopt, QWidget *parent = nullptr);

    const std::optional<QString> &azienda() const { return m_azienda; }

private:
    std::optional<QString> m_azienda;
};

} // namespace orv
