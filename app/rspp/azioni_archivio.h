#pragma once

#include "backend/schema/documenti_record.h"
#include "backend/schema/users_record.h"
#include "rspp/componenti_archivio.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QBoxLayout;
class QWidget;

namespace orv {

struct DatiPaginaArchivio;

// What the archive page offers beyond its own lists. Each hook is empty until
// the piece that provides it is built; an empty hook leaves its control out
// (or, for a view action, makes the eye do nothing).
struct AzioniArchivio {
    // The detail popup of one document, with the owner's name when known.
    std::function<QCoro::Task<void>(QWidget *context, DocumentiRecord documento,
                                    std::optional<QString> nomePersona)>
        dettaglioDocumento;
    // The add-document popup for one person (the "+" of an employee row).
    std::function<QCoro::Task<void>(QWidget *context, UsersRecord persona)> aggiungiDocumentoA;
    // The plus button of the company documents; none leaves its slot empty.
    std::function<QWidget *(QWidget *parent, const DatiPaginaArchivio &dati)> piuDocumenti;
    // The "Crea gruppo aziende" button before the scope chips.
    std::function<QWidget *(QWidget *parent, const DatiPaginaArchivio &dati)> creaGruppo;
    // Adds the pills and buttons of the action line after the scope label.
    std::function<void(QBoxLayout *linea, QWidget *parent, const DatiPaginaArchivio &dati)>
        lineaAzioni;
    // The data row from the page's own values (the referents loader may
    // replace the texts and give the taps their popups); none draws it as is.
    std::function<QWidget *(QWidget *parent, const DatiPaginaArchivio &dati,
                            const DatiRigaDati &base)>
        rigaDati;
};

// The hooks of every archive page of the process.
AzioniArchivio &azioniArchivio();

} // namespace orv
