#pragma once

#include <QWidget>

namespace orv {

class AuthUserStreamWidget;

// The address "Guida" opens.
inline constexpr const char *kIndirizzoGuida = "https://www.calvenor.it/orvanto/guida";

// The page of route "utenteHomeV2": the signed-in user's identity card, the
// account pages' buttons and the version. Elements: "profilo_id", one
// RigaInformativa per value, "profilo_quadro", "profilo_capo_reparto",
// "profilo_<route>" per button (and "profilo_guida").
class UtenteHomeV2Widget : public QWidget {
    Q_OBJECT
public:
    explicit UtenteHomeV2Widget(QWidget *parent = nullptr);

private:
    QWidget *scheda(QWidget *context);

    AuthUserStreamWidget *m_scheda = nullptr;
};

} // namespace orv
