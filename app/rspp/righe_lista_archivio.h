#pragma once

#include "platform/ui/long_list.h"
#include "rspp/vista_archivio.h"

#include <QList>
#include <QString>

#include <optional>

namespace orv {

// One row of the archive's long lists: a person, a document, a sub-folder or
// the list's own text (empty list, read failure).
struct RigaListaArchivio {
    enum class Tipo { dipendente, documento, cartella, testo, errore };
    Tipo tipo = Tipo::testo;
    QString chiave;
    // Set for a person's row.
    std::optional<RigaDipendenteVista> dipendente;
    // The person's row offers "+".
    bool conAggiungi = false;
    RigaDocVista documento;
    // A sub-folder: how many rows it holds, open or closed, its label.
    int numero = 0;
    bool aperta = false;
    std::optional<QString> etichetta;
    QString testo;
};

using ModelloRigheArchivio = ui::KeyedListModel<RigaListaArchivio>;

// The row would be drawn the same and acts on the same records.
bool stessaRigaArchivio(const RigaListaArchivio &a, const RigaListaArchivio &b);

// Brings the model to `righe` (keys unique): only the rows that are new or
// drawn differently are signalled, so every other row keeps its widget.
void aggiornaRigheArchivio(ModelloRigheArchivio &modello, const QList<RigaListaArchivio> &righe);

} // namespace orv
