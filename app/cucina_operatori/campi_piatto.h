#pragma once

#include <QString>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QWidget;

namespace orv {

// Under the price field when the price text cannot be read.
inline const QString kPrezzoNonValido = QStringLiteral("Prezzo non valido: scrivi ad esempio 5.50");

// One field of the dish forms: its box, the editor and the error line under
// it ("campo_<nome>", "errore_<nome>").
struct CampoPiatto {
    QWidget *box = nullptr;
    QLineEdit *linea = nullptr;
    QPlainTextEdit *area = nullptr;
    QLabel *errore = nullptr;
};

// A one-line field; with `maiuscole` each change capitalises every word,
// the cursor staying where it was.
CampoPiatto campoTesto(const QString &etichetta, const QString &suggerimento, const QString &nome,
                       QWidget *parent, bool maiuscole = false);
// The two-line description field, at most 150 characters; with `maiuscole`
// each change capitalises every word.
CampoPiatto campoDescrizione(QWidget *parent, bool maiuscole = true);
// Shows the text under a field, or hides the line for an empty text.
void mostraErrorePiatto(QLabel *errore, const QString &testo);

} // namespace orv
