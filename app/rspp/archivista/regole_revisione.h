#pragma once

#include "backend/schema/doc_categorie_record.h"
#include "backend/schema/documenti_record.h"
#include "backend/schema/users_record.h"
#include "rspp/archivista/logica_archivista.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// What the review page and its rows work out of their records, without widgets.
namespace orv {

// The users and archive reads take one `in` filter each.
constexpr int kMassimoAziendeRevisione = 30;

// An archive document as the duplicate check reads it.
DocArchivio docArchivioDa(const DocumentiRecord &documento);

// The categories a proposal may take: without "assenza", by `ordine` (a
// missing one counts as 0).
QList<DocCategorieRecord> categorieRevisione(QList<DocCategorieRecord> categorie);

// The companies whose users and archive the page reads: those of the
// proposals in list order, then the perimeter; the first 30.
QStringList aziendeRevisione(const QList<PropostaDocumento> &proposte,
                             const QStringList &perimetro);

// What a row works out of its stored proposal at each drawing.
struct CampiRiga {
    std::optional<DocCategorieRecord> categoria;
    bool conSottocategorie = false;
    bool nonScade = false;
    bool personale = false;
    // `campiVuoti` of the proposal.
    QStringList vuoti;
};
CampiRiga campiRiga(const PropostaSibe &proposta, const QList<DocCategorieRecord> &categorie);

// The people a proposal may belong to: the users of its company (all of them
// without one), by surname, the operative ones first.
QList<UsersRecord> dipendentiPer(const QList<UsersRecord> &utenti,
                                 const std::optional<QString> &azienda);
// How the employee choice names an id.
QString nomeDip(const QString &id, const QList<UsersRecord> &dipendenti);

// The stored proposal with the title field's text (none when blank).
PropostaSibe propostaCorrente(const PropostaSibe &salvata, const QString &testoTitolo);

// The corrections of a row.
PropostaSibe conAzienda(const PropostaSibe &p, const QString &azienda);
PropostaSibe conCategoria(const PropostaSibe &p, const DocCategorieRecord &categoria);
PropostaSibe conSottocategoria(const PropostaSibe &p, const QString &sottocategoria,
                               const std::optional<DocCategorieRecord> &categoria);
PropostaSibe conDipendente(const PropostaSibe &p, const QString &userId);
enum class CampoData { emissione, scadenza };
PropostaSibe conData(const PropostaSibe &p, CampoData campo, const std::optional<QDate> &giorno);

// "1 documento proposto da Sibe" / n + " documenti proposti da Sibe".
QString intestazioneRevisione(int proposte);
// The message after "CONFERMA TUTTI": `motivi` are the refusals in list order.
QString esitoConfermaTutte(int inviate, const QStringList &motivi);

} // namespace orv
