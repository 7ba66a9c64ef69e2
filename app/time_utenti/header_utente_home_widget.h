#pragma once

#include "tessel_flow/theme/icons.h"
#include "tessel_flow/widgets/ff_button_widget.h"

#include <QWidget>

class QLabel;

namespace orv {

class FotoRotonda;

// The greeting used when the user's full name is empty.
inline constexpr const char *kNomeDiRiserva = "Mario Rossi";

// "Benvenuto <name>!" for the user's first name and surname (trimmed), or the
// fallback name when both are empty.
QString salutoUtente(const QString &nome, const QString &cognome);

// The home page's header: the user's round picture as a button (the photo
// from `foto`, else `icona`) and the greeting, which follows the user's
// record. Elements: "header_foto", "header_saluto".
class HeaderUtenteHomeWidget : public QWidget {
    Q_OBJECT
public:
    HeaderUtenteHomeWidget(const QString &foto, const FFIcon &icona, AsyncAction azione,
                           QWidget *parent = nullptr);

    FotoRotonda *foto() const { return m_foto; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    FotoRotonda *m_foto = nullptr;
};

} // namespace orv
