#pragma once

#include "rspp/archivista/logica_archivista.h"

#include <QSet>
#include <QStringList>

class QWidget;

namespace orv {

// False when any of the companies allows identical files.
bool _scartaIdentici(const QStringList &aziende, const QSet<QString> &aziendeCaricaIdentici);

// "Carica con Sibe" (tap or drop files on it) and, with proposals to review,
// the "da rivedere" count beside it.
QWidget *pillCaricaConSibe(QWidget *parent, QStringList aziende, ArchivioNoto archivio,
                           bool scartaIdentici, int daRivedere);

// Adds the assistant's pills to the archive page's action line, after what
// the line already holds.
void installaAzioniSibe();

} // namespace orv
