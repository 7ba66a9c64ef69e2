/*
 * Declares the rules that judge an employee's documents and the plain values they exchange. A
 * category's entry becomes a RequisitoDoc, the requirements are checked against the person's
 * documents, and the outcome is condensed into a RigaDip that can be weighed and sorted. Dates are
 * optional throughout, and the functions that depend on today take it as a parameter, so a caller
 * must use one day for a whole row. Lists come back as new values or as indexes into the input,
 * which stop being meaningful once that input changes.
 */
#pragma once

#include "backend/schema/users_record.h"
#include "rspp/titolari_incarichi.h"

#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace orv {

// One document requirement declared by a category.
struct RequisitoDoc {
    // Has to equal the document's category exactly; the star widens the sub-category only.
    QString categoria;
    // "*" or sub-category keys joined by "|".
    QString alternativeTesto;
    // Shown to the user and never used for matching, though the defaulted equality does compare
    // it.
    QString label;

    // Splits on each call. An empty text gives one empty key, which matches a document with an
    // empty sub-category.
    QStringList alternative() const { return alternativeTesto.split(QLatin1Char('|')); }
    // A document of that kind satisfies the requirement.
    bool copertoDa(const QString &categoriaDoc, const QString &sottocategoria) const;

    static RequisitoDoc daVoce(const QString &voce, const QString &categoria,
                               const QString &labelCategoria);
    bool operator==(const RequisitoDoc &) const = default;
};

QList<RequisitoDoc> requisitiPerPersona(const QList<RequisitoDoc> &obbligatori,
                                        const QString &mansione,
                                        const QSet<QString> &mansioniConSorveglianza,
                                        bool sorveglianzaPerTutti);
QList<RequisitoDoc> requisitiMancanti(const QList<RequisitoDoc> &requisiti,
                                      const QList<DocPersona> &documenti, const QDate &oggi);

// The requirements of category "contratto" apart from the rest; together the two lists hold each
// input entry once.
struct PartizioneFascicolo {
    QList<RequisitoDoc> contratto;
    QList<RequisitoDoc> altri;
};
PartizioneFascicolo partizioneFascicolo(const QList<RequisitoDoc> &fascicolo);

bool docFondamentale(const QString &categoria, const QString &sottocategoria,
                     const QList<RequisitoDoc> &requisiti);

// The items whose category is not "identita".
template <typename T>
QList<T> documentiPerColore(const QList<T> &voci,
                            const std::function<QString(const T &)> &categoriaDi) {
    QList<T> out;
    for (const T &v : voci) {
        if (categoriaDi(v) != QLatin1String("identita"))
            out << v;
    }
    return out;
}

// Labels, not documents: the pills need only the text and the count.
struct AccessoriValutati {
    QStringList coperti;
    QStringList scoperti;
};
// Expired accessory documents: covered while the company keeps its minimum of
// valid holders of the sub-category.
AccessoriValutati accessoriValutati(const QString &azienda, const QList<DocPersona> &documenti,
                                    const QMap<QString, qint64> &minimi, const QDate &oggi,
                                    const QList<RequisitoDoc> &requisiti,
                                    const TitolariValidi &titolari);

DataFacoltativa prossimaScadenza(const QList<DataFacoltativa> &scadenze, const QDate &oggi);

struct DocEtichettato {
    QString etichetta;
    // Left empty for a document without an expiry; such a document never explains a state in
    // pillMotivoStato.
    DataFacoltativa dataScadenza;
};

QString pillMancanti(const QList<RequisitoDoc> &mancanti);
QString pillAccessoriScaduti(const QStringList &etichette);
std::optional<QString> pillMotivoStato(const QList<DocEtichettato> &fondamentali,
                                       const QDate &oggi);
QString pillScadenza(const DataFacoltativa &prossima, const QDate &oggi);
QString pillRigaDip(const QStringList &coperti, const QStringList &scoperti,
                    const QList<DocEtichettato> &fondamentali, const QList<RequisitoDoc> &mancanti,
                    const QDate &oggi, const DataFacoltativa &prossima, bool mancaOVuoto,
                    const QString &stato);

// The computed row of one employee.
struct RigaDip {
    QString azienda;
    // Zero or less counts as no number, and ordinaDipendenti puts such rows after the numbered
    // ones of the same company.
    qint64 numeroID = 0;
    QString pill;
    // Raises the row within its own state when sorting by state.
    bool attenzione = false;
    // The tie-break of every ordering, so it must be filled whichever one is used.
    QString chiaveCognome;
    int numeroDocumenti = 0;
    DataFacoltativa prossimaScadenza;
    // Compared with the kStato constants; any other text ranks below ok in severitaRigaDip.
    QString stato;
};

int severitaRigaDip(const RigaDip &riga);

// cognomeZA reverses the surname key, while the other orderings fall back to it ascending on ties.
enum class OrdinamentoDip { cognomeAZ, cognomeZA, scadenza, stato, numeroDoc, numeroId };
QList<int> ordinaDipendenti(const QList<RigaDip> &righe, OrdinamentoDip ordinamento);

// Matching indexes by surname key. A whole number of at least 1 searches the
// employee number only.
QList<int> indiciDipendenti(const QStringList &nomi, const QString &ricerca,
                            const QStringList &chiavi, const QList<qint64> &numeri);

struct DocCategoriaScadenza {
    QString categoria;
    DataFacoltativa dataScadenza;
};
std::optional<int> indiceDocPerFiltro(const QList<DocCategoriaScadenza> &documenti,
                                      const QString &categoria, const QDate &oggi);

// The two modes split the people in two: each person passes exactly one of them for a given
// category and day.
enum class ModalitaFiltroDoc { detentore, mancante };
bool passaFiltroTipoDoc(const QList<DocCategoriaScadenza> &documenti, const QString &categoria,
                        ModalitaFiltroDoc modalita, const QDate &oggi);

QString etichettaCartellaNonOperativi(int numero);

QString chiaveCognome(const QString &displayName, const QString &name, const QString &surname);
QString nomeVisualizzato(const QString &displayName, const QString &email, const QString &name,
                         const QString &surname);

// The archive's names of a users record.
class NomeDipendenteRspp {
public:
    explicit NomeDipendenteRspp(const UsersRecord &utente);
    QString nomeRspp() const;
    QString chiaveCognomeRspp() const;

private:
    QString m_displayName;
    QString m_email;
    QString m_name;
    QString m_surname;
};

} // namespace orv
