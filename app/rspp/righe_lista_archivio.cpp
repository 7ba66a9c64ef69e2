/*
 * Decides which rows of the archive's long lists have to be redrawn. aggiornaRigheArchivio
 * compares each incoming row with the one the model holds under the same key, using
 * stessaRigaArchivio, and hands the model the new order, the new rows and the set of changed keys
 * in one call. A field that affects drawing or tapping must therefore take part in the comparison,
 * or its change leaves the old row on screen.
 */
#include "rspp/righe_lista_archivio.h"

#include <QSet>
#include <QStringList>

namespace orv {

namespace {

// Two absent records are equal, and one absent record differs from any present one.
template <typename R>
bool stessoRecordArchivio(const std::optional<R> &a, const std::optional<R> &b) {
    if (a.has_value() != b.has_value())
        return false;
    return !a || stessoRecord(*a, *b);
}

} // namespace

bool stessaRigaArchivio(const RigaListaArchivio &a, const RigaListaArchivio &b) {
    // Past this test both rows have the same kind, so the switch can look at the first one alone
    // and read only the fields that kind uses.
    if (a.tipo != b.tipo || a.chiave != b.chiave)
        return false;
    switch (a.tipo) {
    case RigaListaArchivio::Tipo::dipendente: {
        if (!a.dipendente || !b.dipendente)
            return a.dipendente.has_value() == b.dipendente.has_value();
        const RigaDipendenteVista &x = *a.dipendente;
        const RigaDipendenteVista &y = *b.dipendente;
        return x.nome == y.nome && x.provvisoria == y.provvisoria && x.pill1 == y.pill1 &&
               x.pill2 == y.pill2 && x.sfondo == y.sfondo && x.colorePill2 == y.colorePill2 &&
               a.conAggiungi == b.conAggiungi &&
               (x.utente == y.utente ||
                (x.utente && y.utente && stessoRecord(*x.utente, *y.utente))) &&
               stessoRecordArchivio(x.documentoScelto, y.documentoScelto);
    }
    case RigaListaArchivio::Tipo::documento: {
        const RigaDocVista &x = a.documento;
        const RigaDocVista &y = b.documento;
        return x.titolo == y.titolo && x.pill1 == y.pill1 && x.pill2 == y.pill2 &&
               x.sfondo == y.sfondo && stessoRecordArchivio(x.documento, y.documento);
    }
    case RigaListaArchivio::Tipo::cartella:
        return a.numero == b.numero && a.aperta == b.aperta && a.etichetta == b.etichetta;
    case RigaListaArchivio::Tipo::testo:
    case RigaListaArchivio::Tipo::errore:
        return a.testo == b.testo;
    }
    return false;
}

void aggiornaRigheArchivio(ModelloRigheArchivio &modello, const QList<RigaListaArchivio> &righe) {
    QStringList chiavi;
    chiavi.reserve(righe.size());
    QSet<QString> cambiate;
    for (const RigaListaArchivio &r : righe) {
        chiavi << r.chiave;
        // The old row is read before update() replaces it. A key the model does not know gives a
        // negative position and stays out of the changed set.
        const int prima = modello.rowOf(r.chiave);
        if (prima >= 0 && !stessaRigaArchivio(modello.value(prima), r))
            cambiate.insert(r.chiave);
    }
    modello.update(chiavi, righe, cambiate);
}

} // namespace orv
