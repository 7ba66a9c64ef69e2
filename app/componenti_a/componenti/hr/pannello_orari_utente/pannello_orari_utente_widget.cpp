/*
 * Edits one employee's personal hours, flexible entry and two tick boxes, all kept on the account.
 * Values arrive in two ways: a single read fills m_utenteLetto and the times, while a live query
 * fills m_vivi and, at its first answer, the switches, boxes and texts not yet set. ridisegna
 * rebuilds the content from the members, so edits outlast it. Switches and the two boxes write at
 * once through cambiaSubito; the other fields wait in the members until their block is saved
 * through salvaBlocco. Both ways end in scriviSubito, which updates the account's document.
 */
#include "componenti_a/componenti/hr/pannello_orari_utente/pannello_orari_utente_widget.h"

#include "amministrazione/logica_orari.h"
#include "backend/backend.h"
#include "componenti_a/componenti/hr/dipendente/accesso_dipendente.h"
#include "componenti_a/componenti/hr/dipendente/account_dipendente.h"
#include "componenti_a/componenti/hr/fogli_credenziali/foglio_hr.h"
#include "components/navigazione/righe_etichetta.h"
#include "components/navigazione/stato_query.h"
#include "components/navigazione/testo_con_stile.h"
#include "platform/core/clock.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/messages.h"
#include "tessel_flow/theme/tessel_flow_theme.h"
#include "tessel_flow/utils/custom_functions.h"
#include "tessel_flow/utils/date_format.h"
#include "tessel_flow/widgets/interruttore_on_off.h"
#include "tessel_flow/widgets/picker_looks.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace orv {

namespace {

QString hm(const std::optional<QDateTime> &t) {
    return t && t->isValid() ? dateTimeFormat(QStringLiteral("Hm"), t) : QString();
}

// Keeps an absent field apart from a stored one: none leaves the row blank and, in the update map,
// leaves the key out.
std::optional<QDateTime> orario(const UsersRecord &u, bool (UsersRecord::*ha)() const,
                                QDateTime (UsersRecord::*leggi)() const) {
    if (!(u.*ha)())
        return std::nullopt;
    return (u.*leggi)();
}

RiquadroNav *cornice(QWidget *parent) {
    auto *box = new RiquadroNav(parent);
    const auto tema = TesselFlowTheme::of(parent);
    box->riempimento = tema->whiteBgV2();
    box->bordo = tema->grayBorderV2();
    box->spessoreBordo = 1;
    box->raggi = CornerRadii::all(12);
    return box;
}

// A number field that keeps its text in `testo` as the user types.
QLineEdit *campoNumero(const QString &nome, std::optional<QString> *testo, bool abilitato,
                       QWidget *parent) {
    auto *campo = new QLineEdit(testo->value_or(QString()), parent);
    campo->setObjectName(nome);
    campo->setPlaceholderText(QStringLiteral("TextField"));
    campo->setEnabled(abilitato);
    campo->setFixedWidth(90);
    // testo points to a member of the panel, and the field sits inside that panel, so the pointer
    // holds for as long as the user can type. Typing updates only the member: there is no redraw,
    // so the cursor isn't lost.
    QObject::connect(campo, &QLineEdit::textEdited, campo,
                     [testo](const QString &t) { *testo = t; });
    return campo;
}

// The column every block lays its rows in.
QVBoxLayout *colonna(QWidget *blocco) {
    // The cast is unchecked: blocco has to come from apriBlocco, which gives it a QVBoxLayout.
    return static_cast<QVBoxLayout *>(blocco->layout());
}

} // namespace

PannelloOrariUtenteWidget::PannelloOrariUtenteWidget(std::optional<InfoUtentiRecord> infoUtente,
                                                     bool comePagina, QWidget *parent)
    : QWidget(parent)
    , m_info(std::move(infoUtente))
    , m_comePagina(comePagina) {
    setObjectName(QStringLiteral("pannello_orari"));
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    m_scorrimento = new QScrollArea(this);
    m_scorrimento->setWidgetResizable(true);
    m_scorrimento->setFrameShape(QFrame::NoFrame);
    m_scorrimento->viewport()->setAutoFillBackground(false);
    l->addWidget(m_scorrimento);
    // This first redraw also opens the live query, through aggiornaFlusso, so the query and the
    // single read queued below run side by side and either may answer first.
    ridisegna();
    QPointer<PannelloOrariUtenteWidget> self(this);
    QMetaObject::invokeMethod(
        this,
        [self] {
            if (self)
                static_cast<void>(self->leggiUnaVolta());
        },
        Qt::QueuedConnection);
}

PannelloOrariUtenteWidget::~PannelloOrariUtenteWidget() = default;

void PannelloOrariUtenteWidget::impostaRecord(std::optional<InfoUtentiRecord> infoUtente) {
    m_info = std::move(infoUtente);
    // m_vivi has to go together with m_info: contenuto dereferences m_info and is called whenever
    // m_vivi holds an account. Clearing the key lets the same person be followed again if the
    // record returns.
    if (!m_info) {
        // Nobody to follow any more: nothing is shown or written.
        m_flusso.reset();
        m_vivi.reset();
        m_chiaveFlusso.reset();
    }
    ridisegna();
}

// Reads the account once, for the values that fineCalcolataPersonale falls back on and for the
// stored times. It doesn't touch the fields that contenuto fills from the live answer, so for
// those it makes no difference which of the two arrives first.
QCoro::Task<void> PannelloOrariUtenteWidget::leggiUnaVolta() {
    QPointer<PannelloOrariUtenteWidget> self(this);
    if (!m_info)
        co_return;
    const InfoUtentiRecord info = *m_info;
    const core::Result<QList<UsersRecord>> letto = co_await leggiAccountDipendente(info);
    if (!self)
        co_return;
    if (!letto.ok()) {
        mostraErroreHR(this, letto.error().message);
        co_return;
    }
    // Having no account is not an error: m_utenteLetto becomes none, the times stay as they are,
    // and the calculated end relies on the edited fields alone.
    m_utenteLetto = letto.value().isEmpty() ? std::nullopt : std::optional(letto.value().first());
    if (m_utenteLetto) {
        const UsersRecord &u = *m_utenteLetto;
        m_campi.inizioGiornata =
            orario(u, &UsersRecord::hasInizioGiornata, &UsersRecord::inizioGiornata);
        m_campi.fineGiornata = orario(u, &UsersRecord::hasFineGiornata, &UsersRecord::fineGiornata);
        // Decides whether the lunch rows are shown; the tick of the box itself is
        // m_campi.pausaPranzo, taken from the live answer. A click in barraCasella sets both
        // together.
        m_pausaPranzoAttiva = u.pausaPranzo();
        m_campi.inizioPausa = orario(u, &UsersRecord::hasInizioPausaP, &UsersRecord::inizioPausaP);
        m_campi.finePausa = orario(u, &UsersRecord::hasFinePausaP, &UsersRecord::finePausaP);
        m_pausaMaxAttiva = u.pausaMax();
    }
    ridisegna();
}

void PannelloOrariUtenteWidget::aggiornaFlusso() {
    if (!m_info)
        return;
    // A redraw comes through here and an answer causes a redraw, so without the key test each
    // answer would open a new query.
    const QString chiave = chiavePersona(m_info);
    if (m_chiaveFlusso == chiave)
        return;
    m_chiaveFlusso = chiave;
    // Dropped before subscribing, so the previous person's account can't be shown or written while
    // the new answer is awaited: scriviSubito refuses to write when m_vivi is none.
    m_vivi.reset();
    m_letturaFallita = false;
    QPointer<PannelloOrariUtenteWidget> self(this);
    m_flusso = streamAccountDipendente(*m_info).subscribe(
        [self](const QList<UsersRecord> &lista) {
            if (!self)
                return;
            self->m_vivi = lista;
            self->ridisegna();
        },
        [self](const core::StreamError &) {
            if (!self || self->m_vivi)
                return; // the last answer stays
            self->m_letturaFallita = true;
            self->ridisegna();
        });
}

// Rebuilds the content from the members. With a record but no answer it shows the error or the
// wait; without a record, or with an empty answer, the name and a notice; otherwise the rows of
// the first account. The error test has to come before the wait, since m_vivi is none in both.
void PannelloOrariUtenteWidget::ridisegna() {
    aggiornaFlusso();
    const int scorrimento = m_scorrimento->verticalScrollBar()->value();
    const auto tema = TesselFlowTheme::of(this);
    QWidget *nuovo = nullptr;
    if (m_info && !m_vivi && m_letturaFallita) {
        nuovo = new ErroreLettura;
    } else if (m_info && !m_vivi) {
        auto *attesa = new QWidget;
        auto *al = new QVBoxLayout(attesa);
        al->addWidget(new AttesaStandard(attesa), 0, Qt::AlignCenter);
        nuovo = attesa;
    } else if (!m_vivi || m_vivi->isEmpty()) {
        // Nothing to show or write without the employee's account.
        nuovo = new QWidget;
        auto *col = new QVBoxLayout(nuovo);
        const QString nome = m_info ? fullName(m_info->name(), m_info->surname()) : QString();
        auto *riga = testoConStile(nome.isEmpty() ? QStringLiteral("nome cognome") : nome,
                                   tema->titleMedium(), nuovo);
        riga->setObjectName(QStringLiteral("nome_dipendente"));
        riga->setAlignment(Qt::AlignCenter);
        col->addWidget(riga);
        auto *avviso = testoConStile(
            QStringLiteral("Account non trovato: il dipendente non si è ancora iscritto"),
            tema->bodyMedium(), nuovo);
        avviso->setObjectName(QStringLiteral("account_non_trovato"));
        avviso->setAlignment(Qt::AlignCenter);
        avviso->setWordWrap(true);
        col->addWidget(avviso);
        col->addStretch(1);
    } else {
        nuovo = contenuto(m_vivi->first());
    }
    nuovo->setAutoFillBackground(false);
    // takeWidget keeps the old content alive, where setWidget alone would delete it at once: a
    // redraw can start from a click inside that content, and the sender has to last until its
    // signal has returned.
    QWidget *vecchio = m_scorrimento->takeWidget();
    m_scorrimento->setWidget(nuovo);
    if (vecchio) {
        vecchio->hide();
        vecchio->deleteLater();
    }
    m_scorrimento->verticalScrollBar()->setValue(scorrimento);
}

// Builds the rows for the live account. The optional members use none to mean not filled yet; once
// filled, the local value wins over later live answers, so a redraw in the middle of an edit
// doesn't undo it.
QWidget *PannelloOrariUtenteWidget::contenuto(const UsersRecord &vivo) {
    const auto tema = TesselFlowTheme::of(this);
    // The first values come from the first live answer and are then kept.
    if (!m_switchOrari)
        m_switchOrari = vivo.orarioPersonalizzato();
    if (!m_switchIngresso)
        m_switchIngresso = vivo.ingressoFlex();
    if (!m_pausaAuto)
        m_pausaAuto = vivo.timbPausAuto();
    if (!m_forfait)
        m_forfait = vivo.straordinarioForfe();
    if (!m_campi.pausaPranzo)
        m_campi.pausaPranzo = vivo.pausaPranzo();
    if (!m_campi.pausaMax)
        m_campi.pausaMax = vivo.pausaMax();
    // m_campi.ore is a plain string, where empty can also mean that the user cleared it, so a
    // separate flag records the first filling. A cleared field thus stays cleared when a live
    // answer redraws the panel.
    if (!m_campiFatti) {
        m_campiFatti = true;
        m_campi.ore = formatOreGiornaliere(vivo.oreLavoroStandard());
        m_minutiIngresso = QString::number(vivo.ingressoFlexM());
    }

    auto *box = new QWidget;
    auto *col = new QVBoxLayout(box);
    col->setContentsMargins(0, 0, 0, 12);
    col->setSpacing(12);
    if (m_comePagina) {
        auto *titolo = new BottoneIconaNavWidget(
            QStringLiteral("Orari Personalizzati Utente"),
            iconaWidget(FFIcon{QStringLiteral("schedule"), 30, Qt::white}),
            []() -> QCoro::Task<void> { co_return; }, std::nullopt, box);
        titolo->setObjectName(QStringLiteral("titolo_orari"));
        col->addWidget(titolo);
    }
    // m_info is set here: m_vivi is filled only by the query that needs it, and is dropped with
    // it.
    const QString nome = fullName(m_info->name(), m_info->surname());
    auto *rigaNome = testoConStile(nome.isEmpty() ? QStringLiteral("nome cognome") : nome,
                                   tema->titleMedium(), box);
    rigaNome->setObjectName(QStringLiteral("nome_dipendente"));
    rigaNome->setAlignment(Qt::AlignCenter);
    col->addWidget(rigaNome);
    col->addWidget(bloccoOrari(vivo, box));
    col->addWidget(bloccoIngresso(vivo, box));

    // campo has to point to a member and not to a local, because the click comes when this
    // function has already returned.
    const auto casellaSubito = [&](const QString &testo, const QString &chiave,
                                   std::optional<bool> *campo, const QString &nomeCasella) {
        auto *riga = cornice(box);
        auto *rl = new QHBoxLayout(riga);
        rl->setContentsMargins(16, 8, 16, 8);
        rl->addWidget(testoConStile(testo, tema->bodyMedium(), riga), 1);
        auto *c = new QCheckBox(riga);
        c->setObjectName(nomeCasella);
        collegaSubito(c, chiave, campo);
        rl->addWidget(c);
        col->addWidget(riga);
    };
    casellaSubito(QStringLiteral("Pausa Pranzo Auto"), QStringLiteral("timbPausAuto"), &m_pausaAuto,
                  QStringLiteral("casella_pausa_auto"));
    casellaSubito(QStringLiteral("Straordinari a forfait"), QStringLiteral("straordinarioForfe"),
                  &m_forfait, QStringLiteral("casella_forfait"));

    const QString modificato =
        m_info->hasModificatoDsAmministrazione()
            ? dateTimeFormat(QStringLiteral("d/M/y"), m_info->modificatoDsAmministrazione())
            : QStringLiteral("n.a.");
    auto *piede = new QLabel(
        QStringLiteral("<b>Modificato da Amministrazione: </b>%1").arg(modificato.toHtmlEscaped()),
        box);
    piede->setTextFormat(Qt::RichText);
    piede->setObjectName(QStringLiteral("footer_modificato"));
    piede->setFont(tema->bodyMedium().toFont());
    col->addWidget(piede);
    col->addStretch(1);
    return box;
}

// Opens a framed block with its title and, when asked, the pencil that turns editing on and off.
// modifica names the panel's flag for this block, so one function serves both blocks. The callers
// tie the pencil to the account's live value and not to the local switch: after switching on, it
// appears when a live answer carries the new value.
QWidget *PannelloOrariUtenteWidget::apriBlocco(const QString &nome, int spaziatura,
                                               const QString &titolo, bool conMatita,
                                               bool PannelloOrariUtenteWidget::*modifica,
                                               const QString &nomeMatita, QWidget *parent) {
    const auto tema = TesselFlowTheme::of(this);
    QPointer<PannelloOrariUtenteWidget> self(this);
    auto *blocco = cornice(parent);
    blocco->setObjectName(nome);
    auto *col = new QVBoxLayout(blocco);
    col->setContentsMargins(16, 10, 16, 12);
    col->setSpacing(spaziatura);
    auto *testa = new QHBoxLayout;
    testa->addWidget(testoConStile(titolo, tema->titleMedium(), blocco));
    if (conMatita) {
        auto *matita = new TesselFlowIconButton(
            {.icon = FFIcon{QStringLiteral("edit"), 22, tema->tealPrimaryV2()},
             .borderRadius = 16,
             .buttonSize = 36,
             .fillColor = Qt::transparent},
            [self, modifica]() -> QCoro::Task<void> {
                // Flipping the flag alone changes nothing on screen: the fields, the clock buttons
                // and MODIFICA read it only while the block is built.
                if (self) {
                    (*self).*modifica = !((*self).*modifica);
                    self->ridisegna();
                }
                co_return;
            },
            blocco);
        matita->setObjectName(nomeMatita);
        testa->addWidget(matita);
    }
    testa->addStretch(1);
    col->addLayout(testa);
    return blocco;
}

// Ties a switch or box to a key of the account that is written at the click. The state is set
// before connecting, and setChecked doesn't emit clicked, so a redraw doesn't write.
void PannelloOrariUtenteWidget::collegaSubito(QAbstractButton *controllo, const QString &chiave,
                                              std::optional<bool> *campo) {
    QPointer<PannelloOrariUtenteWidget> self(this);
    controllo->setChecked(campo->value_or(false));
    connect(controllo, &QAbstractButton::clicked, this, [self, chiave, campo](bool v) {
        if (self)
            static_cast<void>(self->cambiaSubito(chiave, v, campo));
    });
}

void PannelloOrariUtenteWidget::rigaInterruttore(std::optional<bool> *campo, const QString &chiave,
                                                 const QString &nome, QWidget *blocco) {
    const auto tema = TesselFlowTheme::of(this);
    QPointer<PannelloOrariUtenteWidget> self(this);
    auto *riga = new QHBoxLayout;
    riga->addWidget(testoConStile(QStringLiteral("OFF"), tema->bodyMedium(), blocco));
    auto *sw = new InterruttoreOnOff(InterruttoreOnOff::Aspetto::PolliceTeal, blocco);
    sw->setObjectName(nome);
    collegaSubito(sw, chiave, campo);
    riga->addWidget(sw);
    riga->addWidget(testoConStile(QStringLiteral("ON"), tema->bodyMedium(), blocco));
    riga->addStretch(1);
    colonna(blocco)->addLayout(riga);
}

void PannelloOrariUtenteWidget::bottoneModifica(
    QCoro::Task<bool> (PannelloOrariUtenteWidget::*salva)(), const QString &nome, QWidget *blocco) {
    const auto tema = TesselFlowTheme::of(this);
    QPointer<PannelloOrariUtenteWidget> self(this);
    auto *modifica = new BottoneStandardWidget(
        QStringLiteral("MODIFICA"), tema->tealPrimaryV2(),
        [self, salva]() -> QCoro::Task<void> {
            if (self)
                co_await ((*self).*salva)();
        },
        m_salvando, blocco);
    modifica->setObjectName(nome);
    colonna(blocco)->addWidget(modifica);
}

// Lays out the hours block. Apart from the switch, nothing here writes at once: changes go to
// m_campi and reach the account through MODIFICA, that is through salvaOrari. With editing off the
// fields are still visible, but disabled.
QWidget *PannelloOrariUtenteWidget::bloccoOrari(const UsersRecord &vivo, QWidget *parent) {
    const auto tema = TesselFlowTheme::of(this);
    QPointer<PannelloOrariUtenteWidget> self(this);
    const bool on = m_modificaOrari;
    QWidget *blocco =
        apriBlocco(QStringLiteral("blocco_orari"), 6, QStringLiteral("Orari Personalizzati"),
                   vivo.orarioPersonalizzato(), &PannelloOrariUtenteWidget::m_modificaOrari,
                   QStringLiteral("matita_orari"), parent);
    QVBoxLayout *col = colonna(blocco);
    rigaInterruttore(&m_switchOrari, QStringLiteral("orarioPersonalizzato"),
                     QStringLiteral("switch_orari"), blocco);

    const auto rigaCampo = [&](const QString &etichetta, QLineEdit *campo) {
        auto *riga = new QHBoxLayout;
        riga->addWidget(testoConStile(etichetta, tema->bodyMedium(), blocco), 1);
        riga->addWidget(campo);
        col->addLayout(riga);
    };
    auto *ore = new QLineEdit(m_campi.ore, blocco);
    ore->setObjectName(QStringLiteral("campo_ore"));
    ore->setPlaceholderText(QStringLiteral("TextField"));
    ore->setEnabled(on);
    ore->setFixedWidth(90);
    // No redraw while typing, since it would replace the very field that has the focus. The end of
    // the day below is calculated when the block is built, so it takes the new hours at the next
    // redraw.
    connect(ore, &QLineEdit::textEdited, this, [self](const QString &t) {
        if (self)
            self->m_campi.ore = t;
    });
    rigaCampo(QStringLiteral("Giorno Standard Ore"), ore);

    auto *inizio = new RowEditLabelWidget(
        on, hm(m_campi.inizioGiornata), QStringLiteral("Inizio Giornata Lavorativa"),
        [self]() -> QCoro::Task<void> {
            if (self)
                co_await self->scegliOrario(&self->m_inizioGiornataScelto,
                                            &self->m_campi.inizioGiornata);
        },
        nullptr, blocco);
    inizio->setObjectName(QStringLiteral("riga_inizio_giornata"));
    col->addWidget(inizio);
    // Same rule as in mappaOrariPersonali: the calculated end, or else the stored one. The two
    // have to stay alike, so that the end on screen is the one that gets saved.
    std::optional<QDateTime> fine = fineCalcolataPersonale(m_campi, m_utenteLetto);
    if (!fine)
        fine = m_campi.fineGiornata;
    auto *rigaFine = new RowEditLabelWidget(
        false, hm(fine), QStringLiteral("Fine Giornata Lavorativa"), {}, nullptr, blocco);
    rigaFine->setObjectName(QStringLiteral("riga_fine_giornata"));
    col->addWidget(rigaFine);

    // A box that only prepares a change: valore is what will be saved, attiva says whether the
    // rows under it are shown. The redraw is what makes those rows appear or go.
    const auto barraCasella = [&](const QString &titolo, std::optional<bool> *valore, bool *attiva,
                                  const QString &nome) {
        auto *barra = new RiquadroNav(blocco);
        barra->riempimento = tema->tealPrimaryV2();
        barra->raggi = CornerRadii::all(8);
        auto *bl = new QHBoxLayout(barra);
        bl->setContentsMargins(12, 4, 12, 4);
        bl->addWidget(
            testoConStile(titolo, tema->titleSmall().override({.color = Qt::white}), barra), 1);
        auto *c = new QCheckBox(barra);
        c->setObjectName(nome);
        c->setChecked(valore->value_or(false));
        c->setEnabled(on);
        connect(c, &QCheckBox::clicked, this, [self, valore, attiva](bool v) {
            if (!self)
                return;
            *valore = v;
            *attiva = v;
            self->ridisegna();
        });
        bl->addWidget(c);
        col->addWidget(barra);
    };
    barraCasella(QStringLiteral("Pausa Pranzo"), &m_campi.pausaPranzo, &m_pausaPranzoAttiva,
                 QStringLiteral("casella_pausa_pranzo"));
    if (m_pausaPranzoAttiva) {
        // Filled once, when the row first shows. If the rows have not been shown it stays none and
        // the update leaves the key out; once filled, it is saved even with the rows hidden again.
        if (!m_campi.snapPausa)
            m_campi.snapPausa = QString::number(vivo.snapPausaP());
        rigaCampo(QStringLiteral("Comporto Minuti Pausa Pranzo"),
                  campoNumero(QStringLiteral("campo_snap_pausa"), &m_campi.snapPausa, on, blocco));
        const auto rigaOrario = [&](const QString &etichetta, std::optional<QDateTime> *scelto,
                                    std::optional<QDateTime> *mostrato, const QString &nome) {
            auto *riga = new QHBoxLayout;
            riga->addWidget(testoConStile(etichetta, tema->bodyMedium(), blocco));
            if (on) {
                auto *timer = new TesselFlowIconButton(
                    {.icon = FFIcon{QStringLiteral("schedule"), 22, Qt::black},
                     .borderRadius = 16,
                     .buttonSize = 32,
                     .fillColor = Qt::transparent},
                    [self, scelto, mostrato]() -> QCoro::Task<void> {
                        if (self)
                            co_await self->scegliOrario(scelto, mostrato);
                    },
                    blocco);
                timer->setObjectName(QStringLiteral("scegli_") + nome);
                riga->addWidget(timer);
            }
            auto *valore = testoConStile(hm(*mostrato), tema->titleSmall(), blocco);
            valore->setObjectName(QStringLiteral("orario_") + nome);
            riga->addWidget(valore);
            riga->addStretch(1);
            col->addLayout(riga);
        };
        rigaOrario(QStringLiteral("Inizio Pausa Pranzo: "), &m_inizioPausaScelto,
                   &m_campi.inizioPausa, QStringLiteral("inizio_pausa"));
        rigaOrario(QStringLiteral("Fine Pausa Pranzo: "), &m_finePausaScelto, &m_campi.finePausa,
                   QStringLiteral("fine_pausa"));
    }
    barraCasella(QStringLiteral("Pausa Max"), &m_campi.pausaMax, &m_pausaMaxAttiva,
                 QStringLiteral("casella_pausa_max"));
    if (m_pausaMaxAttiva) {
        if (!m_campi.pausaMaxMinuti)
            m_campi.pausaMaxMinuti = QString::number(vivo.pausaMaxM());
        rigaCampo(
            QStringLiteral("Durata Pausa Max Minuti"),
            campoNumero(QStringLiteral("campo_pausa_max"), &m_campi.pausaMaxMinuti, on, blocco));
    }
    if (on)
        bottoneModifica(&PannelloOrariUtenteWidget::salvaOrari, QStringLiteral("modifica_orari"),
                        blocco);
    return blocco;
}

// Works like the hours block but with its own flag, so one can be in editing while the other
// isn't. Its minutes live outside m_campi and are saved by salvaIngresso.
QWidget *PannelloOrariUtenteWidget::bloccoIngresso(const UsersRecord &vivo, QWidget *parent) {
    const auto tema = TesselFlowTheme::of(this);
    const bool on = m_modificaIngresso;
    QWidget *blocco =
        apriBlocco(QStringLiteral("blocco_ingresso"), 12, QStringLiteral("Ingresso Flessibile"),
                   vivo.ingressoFlex(), &PannelloOrariUtenteWidget::m_modificaIngresso,
                   QStringLiteral("matita_ingresso"), parent);
    rigaInterruttore(&m_switchIngresso, QStringLiteral("ingressoFlex"),
                     QStringLiteral("switch_ingresso"), blocco);
    auto *rigaMinuti = new QHBoxLayout;
    rigaMinuti->addWidget(
        testoConStile(QStringLiteral("Ingresso Minuti di Comporto "), tema->bodyMedium(), blocco),
        1);
    rigaMinuti->addWidget(
        campoNumero(QStringLiteral("campo_ingresso"), &m_minutiIngresso, on, blocco));
    colonna(blocco)->addLayout(rigaMinuti);
    if (on)
        bottoneModifica(&PannelloOrariUtenteWidget::salvaIngresso,
                        QStringLiteral("modifica_ingresso"), blocco);
    return blocco;
}

// The one place that writes to the account. It returns false when there is no account, when the
// write fails, after showing the error, and when the panel is gone; callers must therefore check
// their own QPointer before touching members.
QCoro::Task<bool> PannelloOrariUtenteWidget::scriviSubito(db::Map dati) {
    QPointer<PannelloOrariUtenteWidget> self(this);
    if (!m_info || !m_vivi || m_vivi->isEmpty())
        co_return false;
    // Copied before the wait, because a live answer can replace m_vivi during the write.
    const db::DocumentReference doc = m_vivi->first().reference();
    const core::Status scritto = co_await firestore().update(doc, dati);
    if (!self)
        co_return false;
    if (!scritto.ok())
        mostraErroreHR(this, scritto.error().message);
    co_return scritto.ok();
}

// Shows the new value first, writes it, and goes back if the write fails. For example, a box goes
// from off to on, the write is refused, prima puts it back to off and the second redraw shows it.
// chiave is taken by value because the coroutine outlives the click that passed it.
QCoro::Task<void> PannelloOrariUtenteWidget::cambiaSubito(QString chiave, bool valore,
                                                          std::optional<bool> *campo) {
    QPointer<PannelloOrariUtenteWidget> self(this);
    const std::optional<bool> prima = *campo;
    *campo = valore;
    ridisegna();
    db::Map dati{{chiave, db::Value(valore)},
                 {QStringLiteral("modificatoDaAmministrazione"), db::Value(core::clock().now())}};
    const bool ok = co_await scriviSubito(dati);
    if (!self || ok)
        co_return;
    // The account kept its value: so does the control.
    *campo = prima;
    ridisegna();
}

QCoro::Task<bool> PannelloOrariUtenteWidget::salvaOrari() {
    if (m_salvando)
        co_return false;
    // Checked before anything is written, because the map would simply leave unreadable hours out
    // and the save would seem to have taken them. An empty field passes and keeps the stored
    // hours.
    if (oreGiornaliereNonValide(m_campi.ore)) {
        ui::showMessage(
            this,
            QStringLiteral("Ore giornaliere non valide: inserisci un numero, ad esempio 6,5"));
        co_return false;
    }
    const db::Map dati = mappaOrariPersonali(m_campi, m_utenteLetto, core::clock().now());
    const bool ok = co_await salvaBlocco(dati, &m_modificaOrari);
    co_return ok;
}

QCoro::Task<bool> PannelloOrariUtenteWidget::salvaIngresso() {
    if (m_salvando)
        co_return false;
    db::Map dati{{QStringLiteral("modificatoDaAmministrazione"), db::Value(core::clock().now())}};
    // Empty or unreadable minutes leave the key out: "15" writes 15, while an empty field keeps
    // the stored minutes and only the stamp is written.
    if (const std::optional<qint64> minuti =
            m_minutiIngresso ? leggiIntero(*m_minutiIngresso) : std::nullopt)
        dati.insert(QStringLiteral("ingressoFlexM"), db::Value(*minuti));
    const bool ok = co_await salvaBlocco(dati, &m_modificaIngresso);
    co_return ok;
}

// Common end of both saves. m_salvando goes up before the wait and comes down at either outcome as
// long as the panel lives. A failure leaves editing open with the typed values, so the user can
// try again; success closes it.
QCoro::Task<bool> PannelloOrariUtenteWidget::salvaBlocco(db::Map dati, bool *modifica) {
    QPointer<PannelloOrariUtenteWidget> self(this);
    m_salvando = true;
    const bool ok = co_await scriviSubito(dati);
    // modifica points into the panel, so this test has to come before it or m_salvando is used.
    if (!self)
        co_return false;
    m_salvando = false;
    if (!ok) {
        ridisegna();
        co_return false;
    }
    *modifica = false;
    ridisegna();
    co_return true;
}

QCoro::Task<void> PannelloOrariUtenteWidget::scegliOrario(std::optional<QDateTime> *scelto,
                                                          std::optional<QDateTime> *mostrato) {
    QPointer<PannelloOrariUtenteWidget> self(this);
    const QDateTime adesso = localValues(core::clock().now());
    // The picker opens at the last time picked here, or at the current time if none was picked
    // yet.
    const QTime partenza = *scelto ? localValues(**scelto).time() : adesso.time();
    const ui::TimePickerLook aspetto = wrapInMaterialTimePickerTheme(this, QColor(Qt::black));
    const std::optional<QTime> ora = co_await ui::showTimePicker(this, partenza, aspetto);
    if (!self)
        co_return;
    if (ora) {
        // Only the hour and minute come from the picker; the date stays that of the earlier pick,
        // or today. With nothing picked on 3 June, choosing 08:30 gives 3 June 08:30; choosing
        // 09:00 afterwards keeps 3 June, even if midnight has passed.
        const QDate giorno = *scelto ? localValues(**scelto).date() : adesso.date();
        *scelto = romeDateTime(giorno, QTime(ora->hour(), ora->minute()));
    }
    *mostrato = *scelto;
    ridisegna();
}

} // namespace orv
