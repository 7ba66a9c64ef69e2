#pragma once

#include "tessel_flow/theme/text_style.h"
#include "tessel_flow/widgets/ff_button_widget.h"

#include <QColor>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QLabel;
class QVBoxLayout;
class QWidget;

namespace orv {

// Small pieces the profile page and its card are drawn with.

// A white card with rounded corners; its column is `colonna`.
QWidget *cardProfilo(QWidget *parent, QVBoxLayout **colonna);
// A wrapped text in a theme style; bold and coloured when asked.
QLabel *testoProfilo(const QString &testo, const TextStyle &stile, QWidget *parent,
                     const QString &nome = {}, bool grassetto = false,
                     std::optional<QColor> colore = std::nullopt);
// A rounded tag on a coloured ground.
QLabel *etichettaColorata(const QString &testo, QColor sfondo, QWidget *parent,
                          const QString &nome = {});
// A thin horizontal line.
QWidget *separatoreProfilo(QWidget *parent);
// An icon button with a tooltip; disabled without an action.
QWidget *bottoneIcona(const QString &icona, const QString &suggerimento, const QString &nome,
                      std::function<void()> azione, QWidget *parent);
// A full-width button with a star icon; disabled without an action.
QWidget *bottoneStella(const QString &testo, const QString &nome, AsyncAction azione,
                       QWidget *parent);
// A drop-down of texts, showing `scelta` (none: no entry); disabled when asked.
QWidget *sceltaTesti(const QStringList &valori, const QStringList &etichette,
                     const std::optional<QString> &scelta, const QString &suggerimento,
                     std::function<void(const QString &)> scelto, bool disabilitato,
                     QWidget *parent, const QString &nome, std::optional<int> larghezza = {});
// The number list 1 to 20 showing `numero` brought into that range.
QWidget *sceltaNumero(int numero, std::function<void(int)> scelto, bool disabilitato,
                      QWidget *parent, const QString &nome);

// Runs a coroutine started from a widget's callback, catching what escapes.
void avviaDaCallback(AsyncAction azione, const char *dove);

} // namespace orv
