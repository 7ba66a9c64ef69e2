/*
 * Turns the raw role maps of accounts into one record per person and answers what a staff list
 * asks of them. The pairs are parsed into a hash under a normalised e-mail, and lookups normalise
 * their argument the same way, so both sides must keep using chiaveEmail. The optional record
 * found there feeds the filter, while the role lines and the expiry notice need a record that
 * exists. No function keeps state, and a list value of the wrong type reads as empty instead of
 * failing.
 */
#include "amministrazione/logica_incarichi_lista.h"

#include "amministrazione/consulenti/logica_consulenti.h"
#include "platform/core/clock.h"

namespace orv {
namespace {

// U+FEFF is tested on its own because isSpace does not count it as a blank.
bool bianco(QChar c) {
    return c.isSpace() || c.unicode() == 0xFEFF;
}

} // namespace

QString testoFiltroIncarico(FiltroIncarico filtro) {
    switch (filtro) {
    case FiltroIncarico::tutti:
        // The texts are spelled out by hand, so renaming an enum value does not change them.
        return QStringLiteral("FiltroIncarico.tutti");
    case FiltroIncarico::conIncarico:
        return QStringLiteral("FiltroIncarico.conIncarico");
    case FiltroIncarico::datori:
        return QStringLiteral("FiltroIncarico.datori");
    }
    return {};
}

QString etichettaFiltroIncarico(FiltroIncarico filtro) {
    switch (filtro) {
    case FiltroIncarico::tutti:
        return QStringLiteral("Tutti");
    case FiltroIncarico::conIncarico:
        return QStringLiteral("Con incarico esterno");
    case FiltroIncarico::datori:
        return QStringLiteral("Datori di lavoro");
    }
    return {};
}

QString chiaveEmail(const QString &email) {
    qsizetype inizio = 0;
    qsizetype fine = email.size();
    while (inizio < fine && bianco(email.at(inizio)))
        ++inizio;
    // This loop stops at inizio, so an e-mail made of blanks alone gives an empty key.
    while (fine > inizio && bianco(email.at(fine - 1)))
        --fine;
    return email.mid(inizio, fine - inizio).toLower();
}

QStringList _testi(const QVariant &valore) {
    // The exact type is checked first: a single text is not taken for a list of one.
    if (valore.metaType() != QMetaType::fromType<QVariantList>() &&
        valore.metaType() != QMetaType::fromType<QStringList>())
        return {};
    QStringList out;
    for (const QVariant &v : valore.toList()) {
        if (v.metaType() != QMetaType::fromType<QString>())
            continue;
        const QString t = v.toString().trimmed();
        if (!t.isEmpty())
            out << t;
    }
    return out;
}

IncarichiPersona IncarichiPersona::daSpecchio(const QVariantMap &specchio) {
    QStringList figure = _testi(specchio.value(QStringLiteral("figureEsterne")));
    // Only a real bool counts below: the text "true" or the number 1 leaves the role unset. Blank
    // entries are already gone from figure, so a list holding nothing else still lets the flag
    // decide.
    const QVariant isRspp = specchio.value(QStringLiteral("isRspp"));
    // The old flag stands for a role only when the list names none.
    if (figure.isEmpty() && isRspp.metaType() == QMetaType::fromType<bool>() && isRspp.toBool())
        figure << QStringLiteral("rspp");
    IncarichiPersona p;
    p.rspp = figure.contains(QStringLiteral("rspp"));
    p.medico = figure.contains(QStringLiteral("medico"));
    // The companies are read even when the role itself is absent; righeIncarichi shows them only
    // together with the role.
    p.aziendeRspp = _testi(specchio.value(QStringLiteral("aziendeGestiteRspp")));
    p.aziendeMedico = _testi(specchio.value(QStringLiteral("aziendeSeguiteMedico")));
    const QVariant datore = specchio.value(QStringLiteral("datoreDi"));
    p.datoreDi = datore.isValid() && !datore.isNull() ? datore.toString().trimmed() : QString();
    p.incaricoAl = Incarico::_testo(specchio.value(QStringLiteral("incaricoAl")));
    return p;
}

IncarichiPerEmail specchioPerEmail(const QList<SpecchioIncarichi> &coppie) {
    IncarichiPerEmail mappa;
    for (const SpecchioIncarichi &c : coppie) {
        const QString chiave = chiaveEmail(c.first);
        if (!chiave.isEmpty())
            mappa.insert(chiave, IncarichiPersona::daSpecchio(c.second));
    }
    return mappa;
}

// None means the e-mail is unknown, which differs from a known account without roles;
// passaFiltroIncarico treats the two alike.
std::optional<IncarichiPersona> incarichiDi(const IncarichiPerEmail &mappa, const QString &email) {
    const auto it = mappa.constFind(chiaveEmail(email));
    if (it == mappa.constEnd())
        return std::nullopt;
    return *it;
}

bool qualcunoConIncarichi(const IncarichiPerEmail &mappa) {
    for (const IncarichiPersona &p : mappa) {
        if (p.haIncarichi())
            return true;
    }
    return false;
}

bool passaFiltroIncarico(FiltroIncarico filtro, const std::optional<IncarichiPersona> &incarichi) {
    switch (filtro) {
    case FiltroIncarico::tutti:
        return true;
    case FiltroIncarico::conIncarico:
        // haIncarichi() would not do here, since it also counts the employer.
        return incarichi && (incarichi->rspp || incarichi->medico);
    case FiltroIncarico::datori:
        return incarichi && incarichi->datore();
    }
    return true;
}

QString _riga(const QString &chiave, const QStringList &aziende) {
    const QString etichetta = etichettaFigura(chiave);
    if (aziende.isEmpty())
        return etichetta;
    return etichetta + QStringLiteral(" · ") + aziende.join(QStringLiteral(", "));
}

QStringList righeIncarichi(const IncarichiPersona &incarichi) {
    QStringList righe;
    if (incarichi.rspp)
        righe << _riga(QStringLiteral("rspp"), incarichi.aziendeRspp);
    if (incarichi.medico)
        righe << _riga(QStringLiteral("medico"), incarichi.aziendeMedico);
    if (!incarichi.datoreDi.isEmpty())
        righe << _riga(QStringLiteral("datore"), {incarichi.datoreDi});
    return righe;
}

std::optional<QString> avvisoScadenza(const IncarichiPersona &incarichi, const QDateTime &adesso) {
    const std::optional<QDate> giorno = _giorno(incarichi.incaricoAl);
    if (!giorno)
        return std::nullopt;
    // Calendar days: a span across a clock change still counts whole days.
    const QDate oggi = adesso.toTimeZone(core::romeTimeZone()).date();
    // daysTo is negative for a past day, so an appointment already over keeps its notice. With
    // today 1 March, an end on 31 March is 30 days off and is shown; 1 April is 31 days off and is
    // not.
    if (oggi.daysTo(*giorno) > 30)
        return std::nullopt;
    return QStringLiteral("scade il ") + giornoIt(incarichi.incaricoAl);
}

} // namespace orv
