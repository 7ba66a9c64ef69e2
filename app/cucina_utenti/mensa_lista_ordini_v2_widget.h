#pragma once

#include <QWidget>

namespace orv {

// The page of route "mensaListaOrdiniV2".
class MensaListaOrdiniV2Widget : public QWidget {
    Q_OBJECT
public:
    explicit MensaListaOrdiniV2Widget(QWidget *parent = nullptr);
};

} // namespace orv
