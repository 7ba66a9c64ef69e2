#include "time_quadri/time_quadri_trasferte_v2_widget.h"

#include "auth/base_auth_user_provider.h"
#include "componenti_a/componenti/componenti_time/quadri_time/time_quadro_trasferte_widget.h"
#include "custom_code/actions/azioni_richieste.h"

namespace orv {

namespace {

QString aziendaMiaTrasferte() {
    const std::optional<UsersRecord> u = currentUserRecord();
    return u ? u->azienda() : QString();
}

AsyncAction nullaTrasferte() {
    return [] { return []() -> QCoro::Task<void> { co_return; }(); };
}

// A stored role the boxes know; anything else shows and sends none.
QString ruoloNoto(const QString &ruolo) {
    return ruolo == QLatin1String("addetto") || ruolo == QLatin1String("caposquadra") ? ruolo
                                                                                      : QString();
}

} // namespace

QString TimeQuadriTrasferteV2Widget::ruoloMostrato(const QString &salvato) const {
    return modello()->approvaAbilitato ? ruoloNoto(modello()->ruoloScelto.value_or(QString()))
                                       : ruoloNoto(salvato);
}

QCoro::Task<ResultMap>
TimeQuadriTrasferteV2Widget::decidiTrasferta(QPointer<TimeQuadriTrasferteV2Widget> self, QString id,
                                             QString verbo, bool nuova, QString ruoloSalvato) {
    // A new request sends the role its card shows, read now; a decided one its own.
    const QString ruolo =
        nuova ? (self ? self->ruoloMostrato(ruoloSalvato) : QString()) : ruoloSalvato;
    const std::optional<QString> inviato =
        ruolo.isEmpty() ? std::nullopt : std::optional<QString>(ruolo);
    QCoro::Task<ResultMap> chiamata =
        chiamaProcessaApprovazioneTrasferta(id, verbo, currentUserEmail(), inviato);
    co_return co_await std::move(chiamata);
}

TimeQuadriTrasferteV2Widget::TimeQuadriTrasferteV2Widget(QWidget *parent)
    : PaginaTrasferte(parent) {
    setObjectName(QStringLiteral("TimeQuadriTrasferteV2Widget"));
    QPointer<TimeQuadriTrasferteV2Widget> self(this);
    Descrizione d;
    d.rotta = QStringLiteral("timeQuadriTrasferteV2");
    d.titolo = QStringLiteral("Richieste Trasferte");
    d.icona = FFIcon{QStringLiteral("fire_truck"), 48, QColor(Qt::black)};
    d.tipoPendenti = QStringLiteral("trasferta");
    // The approver's lists are those of their company; no order, no cap.
    d.filtri = [](const QString &stato, bool vistaHR, const QString &aziendaScelta,
                  std::optional<qint64> dipendente) -> QueryBuilder {
        const QString azienda = vistaHR ? aziendaScelta : aziendaMiaTrasferte();
        const QString io = currentUserEmail();
        return [=](db::Query q) {
            q = q.where(db::FieldPath(QStringLiteral("azienda")), db::Op::Equal,
                        db::Value(azienda));
            if (!vistaHR)
                q = q.where(db::FieldPath(QStringLiteral("approvatoreEmail")), db::Op::Equal,
                            db::Value(io));
            q = q.where(db::FieldPath(QStringLiteral("statoRichiesta")), db::Op::Equal,
                        db::Value(stato));
            return whereEqualsIfPresent(q, db::FieldPath(QStringLiteral("IDutente")), dipendente);
        };
    };
    d.destinatario = [](const RichiestaTrasfertaRecord &r) { return r.approvatoreEmail(); };
    d.titoloApprova = QStringLiteral("Trasferta in Approvazione");
    d.titoloRifiuta = QStringLiteral("Trasferta in Negazione");
    d.chiama = [self](const RichiestaTrasfertaRecord &r, const QString &verbo) {
        return decidiTrasferta(self, r.reference().id(), verbo,
                               r.statoRichiesta() == QLatin1String("zero"), r.ruolo());
    };
    // After a new request's approval the role is chosen again (its text
    // stays), but only where the list is still shown.
    d.seAncoraMostrata = [self](const RichiestaTrasfertaRecord &r, const QString &verbo) {
        if (!self || r.statoRichiesta() != QLatin1String("zero") ||
            verbo != QLatin1String("approva"))
            return;
        self->modello()->approvaAbilitato = false;
        self->mostraRuoloSulleSchede();
    };
    const auto ruolo = [self](const QString &r) -> AsyncAction {
        return [self, r]() -> QCoro::Task<void> {
            if (self)
                self->scegliRuolo(r);
            co_return;
        };
    };
    d.scheda = [ruolo, self](const RichiestaTrasfertaRecord &r, AsyncAction approva,
                             AsyncAction rifiuta, bool abilitata, bool nuove,
                             QWidget *parent) -> QWidget * {
        // A new request shows the role an approval would send: approval
        // waits for one.
        const std::optional<QString> mostrato =
            nuove && self ? std::optional<QString>(self->ruoloMostrato(r.ruolo())) : std::nullopt;
        const std::optional<bool> approvaAbilitato =
            mostrato ? std::optional<bool>(!mostrato->isEmpty()) : std::nullopt;
        return new TimeQuadroTrasferteWidget(
            r, std::move(approva), std::move(rifiuta),
            nuove ? ruolo(QStringLiteral("addetto")) : nullaTrasferte(),
            nuove ? ruolo(QStringLiteral("caposquadra")) : nullaTrasferte(), approvaAbilitato,
            nuove ? ruolo(QString()) : nullaTrasferte(),
            nuove ? ruolo(QString()) : nullaTrasferte(), abilitata, parent, mostrato);
    };
    monta(std::move(d));
}

QString TimeQuadriTrasferteV2Widget::chiaveVista() const {
    // The role choice is not part of the view: a tick redraws the new cards' boxes.
    if (!haMansionePersonaleCorrente())
        return QStringLiteral("approvatore|") + currentUserEmail() + QLatin1Char('|') +
               aziendaMiaTrasferte();
    return chiaveVistaHR(modello()->aziendaScelta, modello()->idUtenteScelto);
}

void TimeQuadriTrasferteV2Widget::scegliRuolo(const QString &ruolo) {
    // An untick is a choice too: no role, shown and sent, until a new tick.
    modello()->ruoloScelto = ruolo;
    modello()->approvaAbilitato = true;
    mostraRuoloSulleSchede();
}

void TimeQuadriTrasferteV2Widget::mostraRuoloSulleSchede() {
    // Only the cards that exist; the others are built with the role shown now.
    if (!cornice() || !cornice()->corpo())
        return;
    const QList<TimeQuadroTrasferteWidget *> schede =
        cornice()->corpo()->findChildren<TimeQuadroTrasferteWidget *>();
    for (TimeQuadroTrasferteWidget *scheda : schede)
        if (scheda->segueRuolo())
            scheda->mostraRuolo(ruoloMostrato(scheda->record().ruolo()));
}

} // namespace orv
