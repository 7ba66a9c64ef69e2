#pragma once

#include "rspp/archivista/logica_archivista.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

namespace orv {

// The titles typed on the review rows, by proposal id: they outlive a row
// that scrolled far out of view, so the row made again shows them.
class BozzeTitolo {
public:
    struct Bozza {
        QString testo;
        // A correction carried it to the server; its echo is awaited.
        bool inviata = false;
    };

    // What a row reports; a sent text with no draft is no draft.
    void scrivi(const QString &id, const QString &testo, bool inviata);
    std::optional<Bozza> di(const QString &id) const;
    // A new list of proposals: drafts of closed proposals go, and so does a
    // sent draft once its proposal has a new version (`prima`: the versions
    // the rows showed, by id).
    void nuoveVersioni(const QList<PropostaDocumento> &proposte,
                       const QHash<QString, PropostaSibe> &prima);
    int size() const { return int(m_bozze.size()); }
    // Whether a typed title has not been carried to the server yet.
    bool nonInviate() const;

private:
    QHash<QString, Bozza> m_bozze;
};

} // namespace orv
