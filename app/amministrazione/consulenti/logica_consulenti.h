#pragma once

#include <QColor>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <optional>

// The rules on safety-role assignments (RSPP, company doctor, RLS) that need
// no window: reading the server's values, day texts and summaries.
namespace orv {

// One safety-role assignment as the server lists it.
struct Incarico {
    QString incaricoId;
    QString uid;
    bool invitoDaAccettare = false;
    QString figura;
    QStringList aziende;
    QString dal;
    std::optional<QString> al;
    std::optional<QString> nominaIl;
    std::optional<QString> nominaEntro;
    QString stato;
    QString motivo;
    QString nome;
    QString email;
    QString studio;

    // In force or suspended.
    bool aperto() const;

    // The value's text form, trimmed; none for a missing value or a blank text.
    static std::optional<QString> _testo(const QVariant &valore);
    static Incarico daMappa(const QVariantMap &voce);
};

// A person who can receive an assignment.
struct Candidato {
    QString uid;
    QString nome;
    QString studio;
    QString email;
    QString tipo;

    bool dipendente() const { return tipo == QLatin1String("dipendente"); }
    static Candidato daMappa(const QVariantMap &voce);
};

// One opening of a personal document by a holder.
struct Apertura {
    QDateTime quando;
    QString azione;
    QString titolo;
    QString azienda;
    QString categoria;

    static Apertura daMappa(const QVariantMap &dati);
};

struct RiassuntoAperture {
    int numero = 0;
    std::optional<QDateTime> ultima;
    QList<Apertura> aperture;
};

// What the assignments page loads at once.
struct DatiPannello {
    QList<Incarico> incarichi;
    QList<Candidato> candidati;
    QStringList aziende;
};

enum class StatoRiga { verde, arancione, grigio };
QColor coloreStatoRiga(StatoRiga stato);

// The assignable figures, in their fixed order.
const QStringList &figureAssegnabili();
// The revocation reasons, in their fixed order.
const QStringList &motiviRevoca();

// The label of a figure code; an unknown code is returned unchanged.
QString etichettaFigura(const QString &codice);
// The label of a revocation reason; an unknown code is returned unchanged.
QString etichettaMotivo(const QString &codice);

// The calendar day of a day text "year-month-day" (whole numbers, any
// width); out-of-range months and days roll over as calendar arithmetic does.
// None for a missing or empty text, a text that is not three parts, or a part
// that is not a whole number.
std::optional<QDate> _giorno(const std::optional<QString> &testo);

// A day text shown as "dd/MM/yyyy", or "—" when it does not read as a day.
QString giornoIt(const std::optional<QString> &testo);

// "yyyy-MM-dd" of a calendar day.
QString giornoIso(const QDate &giorno);
// Calendar days from today (in the company's zone) to the end day; none
// without an end day. Negative once the end has passed.
std::optional<qint64> giorniAllaFine(const Incarico &incarico, const QDateTime &adesso);
StatoRiga statoRiga(const Incarico &incarico, const QDateTime &adesso);
QString etichettaStato(const Incarico &incarico, const QDateTime &adesso);

// One assignment per person (uid, else e-mail) and figure.
QList<Incarico> righeDaMostrare(const QList<Incarico> &incarichi);
QList<Incarico> filtraIncarichi(const QList<Incarico> &incarichi,
                                const std::optional<QString> &azienda,
                                const std::optional<QString> &figura);
// Needing attention first, then in force, then closed; by name within each.
QList<Incarico> ordinaIncarichi(QList<Incarico> incarichi, const QDateTime &adesso);

// The employees, those of the chosen companies first.
QList<Candidato> candidatiInterni(const QList<Candidato> &candidati,
                                  const QStringList &aziendeScelte);
std::optional<Candidato> candidatoConEmail(const QList<Candidato> &candidati, const QString &email);
bool emailValida(const QString &testo);

// The first failing check of a new assignment, or none.
std::optional<QString> validaNuovoIncarico(const std::optional<QDate> &al,
                                           const QStringList &aziende,
                                           const std::optional<QDate> &dal, const QString &email,
                                           const QStringList &figure, const QString &nome,
                                           const QString &tipo, const QString &uid);

// What a figure will see of the archive: "<label>: tutto su n, solo riga su n,
// niente su n categorie."
QString accessiFigura(const QString &figura);

RiassuntoAperture riassuntoAperture(const QList<Apertura> &aperture);

// One line summarising a person's safety roles, from the person's record:
// each figure with its companies, then "fino al <day>" when `incaricoAl` is
// set; "—" when the person holds no figure.
QString riassuntoIncarichi(const QStringList &aziendeGestiteRspp,
                           const QStringList &aziendeSeguiteMedico,
                           const QStringList &figureEsterne, const QString &incaricoAl,
                           bool isRspp);

} // namespace orv
