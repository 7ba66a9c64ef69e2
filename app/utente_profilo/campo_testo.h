#pragma once

#include <QString>

class QLabel;
class QLineEdit;
class QWidget;

namespace orv {

// A white rounded field with a hint and no label, as the account pages draw
// their fields.
QLineEdit *campoTesto(const QString &hint, const QString &nome, QWidget *parent);

// Hides what is typed (each character shown as "•").
void rendiSegreto(QLineEdit *campo);

// The message line under a field (hidden while empty), in the theme's error colour.
QLabel *messaggioCampo(const QString &nome, QWidget *parent);
void mostraMessaggioCampo(QLabel *etichetta, const QString &testo);

} // namespace orv
