/*
 * Shows a form for a new invitation above the list of those already read, and works through two
 * injected functions, one that reads and one that acts. A press records its button in m_premuto
 * and starts esegui, which locks the buttons, awaits the action, shows its outcome and reads the
 * list again. caricaInviti numbers its reads so that only the latest may fill the list, and
 * corpoLista redraws the list area from the loading, error and data members. The sheet may be
 * closed during an await, so the coroutines test a QPointer before they touch members again.
 */
#include "amministrazione/inviti_dipendenti/inviti_dipendenti_sheet.h"

#include "components/navigazione/stato_query.h"
#include "components/navigazione/testo_con_stile.h"
#include "platform/ui/busy_button.h"
#include "platform/ui/form_keys.h"
#include "platform/ui/overlay.h"
#include "rspp/popup_mattoni/popup_bricks.h"
#include "tessel_flow/theme/tessel_flow_theme.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QVBoxLayout>

namespace orv {
namespace {

// The label is shown only as placeholder text, which vanishes on typing, so it is also set as the
// accessible name.
QLineEdit *campo(const QString &nome, const QString &etichetta, QWidget *parent) {
    auto *e = new QLineEdit(parent);
    e->setObjectName(nome);
    e->setPlaceholderText(etichetta);
    e->setAccessibleName(etichetta);
    e->setMinimumHeight(40);
    e->setStyleSheet(QStringLiteral("QLineEdit { border: 1px solid #C8C8C8; border-radius: 8px; "
                                    "padding: 0 10px; background: white; }"));
    return e;
}

// The sheet's text buttons in the theme's teal outline, not the desktop's
// stock push button.
QPushButton *bottone(const QString &nome, const QString &testo, QWidget *parent) {
    const auto tema = TesselFlowTheme::of(parent);
    auto *b = new QPushButton(testo, parent);
    b->setObjectName(nome);
    b->setCursor(Qt::PointingHandCursor);
    b->setFont(tema->titleSmall().toFont());
    b->setMinimumHeight(36);
    b->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: white; border: 1px solid "
                                    "%1; border-radius: 8px; padding: 0 14px; }"
                                    "QPushButton:hover { background: %2; }"
                                    "QPushButton:disabled { color: #9E9E9E; border-color: "
                                    "#C8C8C8; }")
                         .arg(tema->tealPrimaryV2().name(), tema->tealLightV2().name()));
    return b;
}

// Trimming removes the joining space when one part is missing: name "Anna" without a surname gives
// "Anna — " and the email. With both empty the email stands alone, without a dash.
QString titoloInvito(const InvitoIscrizione &i) {
    const QString nomi = (i.nome + QLatin1Char(' ') + i.cognome).trimmed();
    return nomi.isEmpty() ? i.email : nomi + QStringLiteral(" — ") + i.email;
}

// All three values go into a single arg call, which replaces the markers in one pass, so a percent
// sign inside the state text cannot be taken for a marker.
QString sottotitoloInvito(const InvitoIscrizione &i) {
    return QStringLiteral("ID %1 · %2 · scade %3")
        .arg(QString::number(i.numeroID), i.stato, scadenzaBreve(i));
}

} // namespace

// m_azienda is read from m_aziende, not from the moved parameter, and depends on the class
// declaring m_aziende first. For an empty list value(0) gives an empty company instead of failing.
InvitiDipendentiSheet::InvitiDipendentiSheet(QStringList aziende, LeggiInviti leggiInviti,
                                             EseguiAzioneInviti eseguiAzione, QWidget *parent)
    : QWidget(parent)
    , m_aziende(std::move(aziende))
    , m_leggiInviti(std::move(leggiInviti))
    , m_eseguiAzione(std::move(eseguiAzione))
    , m_azienda(m_aziende.value(0)) {
    setObjectName(QStringLiteral("invitiDipendentiSheet"));
    setMinimumHeight(560);
    const auto tema = TesselFlowTheme::of(this);
    auto *colonna = new QVBoxLayout(this);
    colonna->setContentsMargins(20, 16, 20, 16);
    colonna->setSpacing(10);

    m_titolo = testoConStile(titolo(), tema->titleMedium(), this);
    m_titolo->setObjectName(QStringLiteral("titoloInviti"));
    m_titolo->setWordWrap(true);
    colonna->addWidget(m_titolo);
    auto *spiega = testoConStile(
        QStringLiteral("Il dipendente riceve via email un codice valido 7 giorni e si iscrive da "
                       "solo: azienda e numero ID sono già decisi qui."),
        tema->bodySmall().override({.color = tema->secondaryText()}), this);
    spiega->setWordWrap(true);
    colonna->addWidget(spiega);

    // With one company or none there is no dropdown and m_postoTendina stays null.
    // costruisciTendina may therefore run only in the other case, and scegliAzienda is reached
    // only from the dropdown itself.
    if (m_aziende.size() > 1) {
        auto *riga = new QHBoxLayout;
        riga->addWidget(testoConStile(QStringLiteral("Azienda"), tema->bodyMedium(), this));
        m_postoTendina = new QWidget(this);
        new QHBoxLayout(m_postoTendina);
        m_postoTendina->layout()->setContentsMargins(0, 0, 0, 0);
        riga->addWidget(m_postoTendina, 1);
        colonna->addLayout(riga);
        costruisciTendina();
    }

    m_email =
        campo(QStringLiteral("campoEmailInvito"), QStringLiteral("Email del dipendente"), this);
    m_email->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    colonna->addWidget(m_email);
    m_numero = campo(QStringLiteral("campoNumeroID"), QStringLiteral("Numero ID"), this);
    m_numero->setInputMethodHints(Qt::ImhDigitsOnly);
    // The input hint only suggests a keyboard; it is this validator that refuses letters, whether
    // typed or pasted. It does accept an empty field, which the press handler below has to deal
    // with.
    m_numero->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), m_numero));
    colonna->addWidget(m_numero);
    auto *nomi = new QHBoxLayout;
    nomi->setSpacing(10);
    m_nome = campo(QStringLiteral("campoNomeInvito"), QStringLiteral("Nome"), this);
    m_cognome = campo(QStringLiteral("campoCognomeInvito"), QStringLiteral("Cognome"), this);
    nomi->addWidget(m_nome, 1);
    nomi->addWidget(m_cognome, 1);
    colonna->addLayout(nomi);

    m_invia = bottone(QStringLiteral("bottoneInviaInvito"), QStringLiteral("Invia invito"), this);
    m_invia->setMinimumHeight(42);
    m_invia->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: "
                       "8px; font-weight: bold; } QPushButton:disabled { background: #BDBDBD; }")
            .arg(tema->tealPrimaryV2().name()));
    colonna->addWidget(m_invia);
    ui::setMainButton(this, m_invia);
    QPointer<InvitiDipendentiSheet> self(this);
    connect(m_invia, &QPushButton::clicked, this, [self] {
        // One action runs at a time, because m_premuto, m_occupato and m_esito each describe a
        // single call. A press that arrives during a call is dropped, not queued.
        if (!self || self->m_occupato)
            return;
        self->m_premuto = self->m_invia;
        bool ok = false;
        // toLongLong leaves ok false for an empty field and for more digits than a qint64 holds,
        // and the number is then sent as 0. "0042" is sent as 42.
        const qint64 numero = self->m_numero->text().toLongLong(&ok);
        const ResultMap argomenti{
            {QStringLiteral("azione"), QStringLiteral("crea")},
            {QStringLiteral("azienda"), self->m_azienda},
            {QStringLiteral("email"), self->m_email->text().trimmed()},
            {QStringLiteral("numeroID"), ok ? numero : qint64(0)},
            {QStringLiteral("nome"), self->m_nome->text().trimmed()},
            {QStringLiteral("cognome"), self->m_cognome->text().trimmed()},
        };
        // The task can be dropped because a QCoro coroutine starts at once and runs on without its
        // Task object. esegui takes its arguments by value, so they outlive this handler.
        static_cast<void>(self->esegui(argomenti, QStringLiteral("Invito inviato")));
    });

    m_esitoLabel = testoConStile(QString(), tema->bodyMedium(), this);
    m_esitoLabel->setObjectName(QStringLiteral("esitoInvito"));
    m_esitoLabel->setWordWrap(true);
    m_esitoLabel->hide();
    colonna->addWidget(m_esitoLabel);

    auto *linea = new QFrame(this);
    linea->setFrameShape(QFrame::HLine);
    linea->setStyleSheet(QStringLiteral("color: #E0E0E0;"));
    colonna->addWidget(linea);

    auto *scorri = new QScrollArea(this);
    scorri->setWidgetResizable(true);
    scorri->setFrameShape(QFrame::NoFrame);
    m_lista = new QWidget(scorri);
    m_listaLayout = new QVBoxLayout(m_lista);
    m_listaLayout->setContentsMargins(0, 0, 0, 0);
    m_listaLayout->setSpacing(6);
    scorri->setWidget(m_lista);
    scorri->viewport()->setAutoFillBackground(false);
    m_lista->setAutoFillBackground(false);
    colonna->addWidget(scorri, 1);

    // These two calls come last because corpoLista fills m_lista and, through aggiornaOccupato,
    // also touches m_invia and m_esitoLabel. m_caricamento starts out true, so the wait sign is
    // what appears first.
    corpoLista();
    static_cast<void>(caricaInviti());
}

QString InvitiDipendentiSheet::titolo() const {
    return m_aziende.size() == 1 ? QStringLiteral("Inviti di iscrizione — ") + m_aziende.first()
                                 : QStringLiteral("Inviti di iscrizione");
}

QString InvitiDipendentiSheet::esito() const {
    return m_esito.value_or(QString());
}

// After a failed read m_inviti still holds the rows of the previous successful one. The test on
// loading and error keeps the result in line with what corpoLista shows at that moment.
QStringList InvitiDipendentiSheet::righe() const {
    QStringList out;
    if (m_caricamento || m_erroreLettura)
        return out;
    for (const InvitoIscrizione &i : m_inviti)
        out << titoloInvito(i) + QLatin1Char('\n') + sottotitoloInvito(i);
    return out;
}

void InvitiDipendentiSheet::costruisciTendina() {
    for (QWidget *w :
         m_postoTendina->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        w->deleteLater();
    QPointer<InvitiDipendentiSheet> self(this);
    auto *tendina = new TendinaPopup<QString>(
        QStringLiteral("Azienda"), m_azienda, m_aziende, [](const QString &a) { return a; },
        [self](const QString &a) {
            // Queued so that this callback returns to the dropdown before scegliAzienda replaces
            // it. A direct call would have the dropdown taken down while its own code is still
            // running.
            if (self)
                QMetaObject::invokeMethod(
                    self,
                    [self, a] {
                        if (self)
                            self->scegliAzienda(a);
                    },
                    Qt::QueuedConnection);
        },
        false, m_postoTendina);
    tendina->setObjectName(QStringLiteral("dropdownAziendaInvito"));
    m_postoTendina->layout()->addWidget(tendina);
}

// The company must be stored first: the new dropdown is built with it as its selection, and
// caricaInviti copies it for the read. A read still running for the former company is overtaken by
// its number.
void InvitiDipendentiSheet::scegliAzienda(const QString &azienda) {
    m_azienda = azienda;
    costruisciTendina();
    static_cast<void>(caricaInviti());
}

// Reads may overlap, and the number taken here settles which one counts. If company A is read as 1
// and B is chosen before the reply, B is read as 2; when A's reply comes, 1 no longer matches and
// it is dropped, be it a list or an error.
QCoro::Task<void> InvitiDipendentiSheet::caricaInviti() {
    QPointer<InvitiDipendentiSheet> self(this);
    const int numero = ++m_numeroLettura;
    m_caricamento = true;
    m_erroreLettura.reset();
    corpoLista();
    // Copied into the coroutine frame because the sheet may be destroyed during the await, and the
    // function object should live as long as the task it produced.
    const LeggiInviti leggi = m_leggiInviti;
    const QString azienda = m_azienda;
    std::optional<QList<InvitoIscrizione>> letti;
    std::optional<QString> errore;
    // The outcome only fills locals inside the try, so one check afterwards covers both a closed
    // sheet and an overtaken read, for success and failure alike.
    try {
        QList<InvitoIscrizione> risultato = co_await leggi(azienda);
        letti = std::move(risultato);
    } catch (const ErroreInviti &e) {
        // ErroreInviti derives from std::exception, so its handler has to come first; it takes the
        // QString directly instead of going through UTF-8 and back.
        errore = e.messaggio;
    } catch (const std::exception &e) {
        errore = QString::fromUtf8(e.what());
    }
    if (!self || self->m_numeroLettura != numero)
        co_return;
    if (letti) {
        self->m_inviti.clear();
        for (const InvitoIscrizione &i : std::as_const(*letti)) {
            // Only the exact text "revocato" is left out. Any other state, an empty one included,
            // stays in the list with its two buttons.
            if (i.stato != QLatin1String("revocato"))
                self->m_inviti << i;
        }
    } else {
        self->m_erroreLettura = errore;
    }
    self->m_caricamento = false;
    self->corpoLista();
}

// Runs one action from lock to reload. The former outcome is cleared before the call, so its line
// disappears while the new action runs and cannot be mistaken for the new result.
QCoro::Task<void> InvitiDipendentiSheet::esegui(ResultMap argomenti, QString testoSuccesso) {
    QPointer<InvitiDipendentiSheet> self(this);
    m_occupato = true;
    m_esito.reset();
    aggiornaOccupato();
    const EseguiAzioneInviti azione = m_eseguiAzione;
    const std::optional<QString> testo = co_await azione(argomenti);
    if (!self)
        co_return;
    self->m_occupato = false;
    self->m_esito = testo.value_or(testoSuccesso);
    // The form is emptied only after a creation that returned no text. A failure and the
    // used-number warning both return one, so the typed values stay; resending or revoking leaves
    // the form alone.
    if (!testo && argomenti.value(QStringLiteral("azione")).toString() == QLatin1String("crea")) {
        for (QLineEdit *e : {self->m_email, self->m_numero, self->m_nome, self->m_cognome})
            e->clear();
    }
    // The busy mark is taken off while the pressed button still exists. The reload that follows
    // replaces the row buttons, so the two steps cannot be swapped. It also runs after a failed
    // action, to show what the server now holds.
    self->aggiornaOccupato();
    co_await self->caricaInviti();
}

void InvitiDipendentiSheet::aggiornaOccupato() {
    m_invia->setEnabled(!m_occupato);
    for (QPushButton *b : std::as_const(m_bottoniRiga))
        b->setEnabled(!m_occupato);
    // The pressed button shows its call running; the others only wait.
    if (m_premuto)
        ui::setButtonBusy(m_premuto, m_occupato);
    // Forgotten only after setButtonBusy has been given false above; clearing it earlier would
    // leave the button marked as busy.
    if (!m_occupato)
        m_premuto.clear();
    m_esitoLabel->setText(esito());
    m_esitoLabel->setVisible(m_esito.has_value());
}

// Redraws the list area in one of four forms, tested in this order: loading, error, empty, rows.
// Loading comes first, so rows of the former company vanish as soon as a new read starts.
void InvitiDipendentiSheet::corpoLista() {
    const auto tema = TesselFlowTheme::of(this);
    while (QLayoutItem *item = m_listaLayout->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            // deleteLater waits for the event loop, so the widget is hidden at once to avoid
            // showing old and new together. Deleting directly would be wrong: a press on "Riprova"
            // reaches this point from inside that button's own signal.
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    // These are plain pointers to the buttons just scheduled for deletion, so they must be gone
    // before aggiornaOccupato walks the list again.
    m_bottoniRiga.clear();
    QPointer<InvitiDipendentiSheet> self(this);
    if (m_caricamento) {
        auto *attesa = new AttesaStandard(m_lista);
        attesa->setObjectName(QStringLiteral("caricamentoInviti"));
        attesa->setFixedSize(30, 30);
        m_listaLayout->addWidget(attesa, 0, Qt::AlignHCenter);
    } else if (m_erroreLettura) {
        auto *testo =
            testoConStile(QStringLiteral("Impossibile leggere gli inviti: ") + *m_erroreLettura,
                          tema->bodyMedium().override({.color = tema->redErrorV2()}), m_lista);
        testo->setObjectName(QStringLiteral("erroreInviti"));
        testo->setWordWrap(true);
        m_listaLayout->addWidget(testo);
        auto *riprova =
            bottone(QStringLiteral("riprovaInviti"), QStringLiteral("Riprova"), m_lista);
        connect(riprova, &QPushButton::clicked, this, [self] {
            if (self)
                static_cast<void>(self->caricaInviti());
        });
        m_listaLayout->addWidget(riprova, 0, Qt::AlignLeft);
    } else if (m_inviti.isEmpty()) {
        auto *vuoto =
            testoConStile(QStringLiteral("Nessun invito in attesa"),
                          tema->bodyMedium().override({.color = tema->secondaryText()}), m_lista);
        vuoto->setObjectName(QStringLiteral("nessunInvito"));
        m_listaLayout->addWidget(vuoto);
    } else {
        for (qsizetype n = 0; n < m_inviti.size(); ++n) {
            const InvitoIscrizione &i = m_inviti[n];
            auto *riga = new QWidget(m_lista);
            // Object names carry the position counted from 0, not the invitation's id, so the same
            // name may belong to another invitation after a reload.
            riga->setObjectName(QStringLiteral("invito_%1").arg(n));
            auto *l = new QHBoxLayout(riga);
            l->setContentsMargins(0, 2, 0, 2);
            auto *testi = new QVBoxLayout;
            testi->setSpacing(0);
            auto *t = testoConStile(titoloInvito(i), tema->bodyMedium(), riga);
            t->setWordWrap(true);
            testi->addWidget(t);
            testi->addWidget(
                testoConStile(sottotitoloInvito(i),
                              tema->bodySmall().override({.color = tema->secondaryText()}), riga));
            l->addLayout(testi, 1);
            // Copied because i refers into m_inviti, which a later read clears and refills while
            // the handlers below still need the id.
            const QString id = i.id;
            auto *reinvia =
                bottone(QStringLiteral("reinvia_%1").arg(n), QStringLiteral("Reinvia"), riga);
            auto *revoca =
                bottone(QStringLiteral("revoca_%1").arg(n), QStringLiteral("Revoca"), riga);
            // The company is read at the press and still fits the row, since scegliAzienda clears
            // the rows in the same call that changes m_azienda. The captured button is the sender,
            // so it exists when this runs.
            connect(reinvia, &QPushButton::clicked, this, [self, id, reinvia] {
                if (!self || self->m_occupato)
                    return;
                self->m_premuto = reinvia;
                const ResultMap argomenti{{QStringLiteral("azione"), QStringLiteral("reinvia")},
                                          {QStringLiteral("azienda"), self->m_azienda},
                                          {QStringLiteral("idInvito"), id}};
                static_cast<void>(self->esegui(argomenti, QStringLiteral("Invito reinviato")));
            });
            connect(revoca, &QPushButton::clicked, this, [self, id, revoca] {
                if (!self || self->m_occupato)
                    return;
                self->m_premuto = revoca;
                const ResultMap argomenti{{QStringLiteral("azione"), QStringLiteral("revoca")},
                                          {QStringLiteral("azienda"), self->m_azienda},
                                          {QStringLiteral("idInvito"), id}};
                static_cast<void>(self->esegui(argomenti, QStringLiteral("Invito revocato")));
            });
            l->addWidget(reinvia);
            l->addWidget(revoca);
            m_bottoniRiga << reinvia << revoca;
            m_listaLayout->addWidget(riga);
        }
    }
    // Keeps short lists at the top. It is a layout item without a widget, which is why the
    // clearing loop tests item->widget() before using it.
    m_listaLayout->addStretch(1);
    // New buttons start enabled, so the lock is applied again here in case the list is redrawn
    // while an action runs.
    aggiornaOccupato();
}

// The sheet paints its own rounded background because apriInvitiDipendenti opens it with a
// transparent one.
void InvitiDipendentiSheet::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(TesselFlowTheme::of(this)->grayBgV2());
    p.drawRoundedRect(QRectF(rect()), 16, 16);
}

QCoro::Task<void> apriInvitiDipendenti(QWidget *context, QStringList aziende) {
    ui::OverlayOptions opzioni;
    opzioni.placement = ui::OverlayPlacement::bottomSheet;
    opzioni.transparentBackground = true;
    auto *foglio = new InvitiDipendentiSheet(std::move(aziende), leggiInviti, eseguiAzioneInviti);
    co_await ui::showBottomSheet(context, foglio, opzioni);
}

} // namespace orv
