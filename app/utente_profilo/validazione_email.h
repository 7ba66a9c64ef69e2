#pragma once

#include <QString>

#include <optional>

namespace orv {

// Whether the whole text, as typed, is an e-mail address of the general
// RFC 5322 form (dot-atoms or a quoted local part; a dotted host name or an
// address literal). Case-sensitive letters are ASCII only.
bool indirizzoEmailValido(const QString &testo);

// The message of an e-mail field: "Campo Obbligatorio" when empty,
// "Indirizzo non valido" when not an address, nothing otherwise.
std::optional<QString> messaggioCampoEmail(const QString &testo);

// The message of the account pages' e-mail field (reset and change):
// "Scrivi la tua Email" when empty, the English text when not an address.
std::optional<QString> messaggioEmailAccount(const QString &testo);

// The message of a required field: "Campo Obbligatorio" when empty.
std::optional<QString> messaggioCampoObbligatorio(const QString &testo);

} // namespace orv
