/*
 * Lays out and runs the sign-up form of an invited user. An edit of a field calls aggiorna(),
 * which sets the button and the error line from the field texts, m_occupato and m_errore. The
 * button runs iscriviti(): it compares the two passwords, awaits m_onIscrivi and, when that gives
 * back no error text, awaits m_onAccedi with the same e-mail and password. CifreCodice sits on the
 * code field and holds it to six digits at most.
 */
#include "utente_profilo/iscrizione_invito_form.h"

#include "components/navigazione/testo_con_stile.h"
#include "platform/ui/form_keys.h"
#include "tessel_flow/theme/tessel_flow_theme.h"
#include "tessel_flow/widgets/ff_button_widget.h"
#include "utente_profilo/campo_testo.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QValidator>

#include <algorithm>

namespace orv {

namespace {

// Counts ASCII digits alone, the same test validate() applies; QChar::isDigit() would also count
// digits of other scripts.
int contaCifre(const QString &testo) {
    return int(
        std::count_if(testo.begin(), testo.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }));
}

// Keeps the digits of the text an edit makes, the first six of them: a
// pasted "12a3456789" becomes "123456" instead of being refused whole, and a
// paste over a selection replaces it. Only an edit that adds digits to a full
// code with nothing selected is refused, wherever the cursor stands. The
// edit arrives already applied, so the field's last text and whether it had
// a selection are remembered (the field tells of a changed selection after
// the check).
class CifreCodice : public QValidator {
public:
    explicit CifreCodice(QLineEdit *campo)
        : QValidator(campo) {
        connect(campo, &QLineEdit::textChanged, this,
                [this](const QString &testo) { m_cifrePrima = contaCifre(testo); });
        connect(campo, &QLineEdit::selectionChanged, this,
                [this, campo] { m_selezionePrima = campo->hasSelectedText(); });
    }

    // Rebuilds the text from its digits and puts the cursor after those that stood before it:
    // "4a8b" with the cursor at 3 becomes "48" with the cursor at 2. A short or empty code is
    // Acceptable too, so the validator does not tell whether six digits are there.
    State validate(QString &testo, int &posizione) const override {
        QString cifre;
        int prima = 0;
        for (int i = 0; i < testo.size(); ++i) {
            const QChar c = testo.at(i);
            if (c < u'0' || c > u'9')
                continue;
            cifre.append(testo.at(i));
            if (i < posizione)
                ++prima;
        }
        // With "123456" in the field, a typed 7 makes seven digits and is refused; without this
        // test a 7 typed at the front would give "712345" and silently push out the 6. With "56"
        // selected, pasting "789" passes and ends as "123478".
        if (cifre.size() > kCifre && m_cifrePrima >= kCifre && !m_selezionePrima)
            return Invalid;
        cifre.truncate(kCifre);
        testo = cifre;
        posizione = std::min<int>(prima, int(cifre.size()));
        return Acceptable;
    }

private:
    static constexpr int kCifre = 6;
    int m_cifrePrima = 0;
    bool m_selezionePrima = false;
};

} // namespace

IscrizioneInvitoForm::IscrizioneInvitoForm(OnIscrivi onIscrivi, OnAccedi onAccedi, QWidget *parent)
    : QWidget(parent)
    , m_onIscrivi(std::move(onIscrivi))
    , m_onAccedi(std::move(onAccedi)) {
    const auto tema = TesselFlowTheme::of(this);
    auto *esterno = new QVBoxLayout(this);
    esterno->setContentsMargins(0, 0, 0, 0);
    auto *scorri = new QScrollArea(this);
    scorri->setWidgetResizable(true);
    scorri->setFrameShape(QFrame::NoFrame);
    scorri->setStyleSheet(QStringLiteral(
        "QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    esterno->addWidget(scorri);
    auto *corpo = new QWidget(scorri);
    corpo->setAutoFillBackground(false);
    scorri->setWidget(corpo);
    scorri->viewport()->setAutoFillBackground(false);
    auto *col = new QVBoxLayout(corpo);
    col->setContentsMargins(0, 16, 0, 16);
    col->setSpacing(12);

    QLabel *intro = testoConStile(QStringLiteral("Ti serve un invito: chiedi al tuo referente il "
                                                 "codice di iscrizione, arriva via email."),
                                  tema->bodyMedium(), corpo);
    intro->setWordWrap(true);
    col->addWidget(intro);

    struct Campo {
        const char *hint;
        const char *nome;
    };
    // The setup below and iscriviti() read m_campi by index, so the order of these entries must
    // not change.
    const std::array<Campo, 4> campi = {{{"Email dell'invito", "campoEmail"},
                                         {"Codice ricevuto (6 cifre)", "campoCodice"},
                                         {"Password", "campoPassword"},
                                         {"Conferma password", "campoConferma"}}};
    for (std::size_t i = 0; i < campi.size(); ++i) {
        QLineEdit *e =
            campoTesto(QString::fromUtf8(campi[i].hint), QString::fromLatin1(campi[i].nome), corpo);
        m_campi[i] = e;
        col->addWidget(e);
        // aggiorna() uses m_bottone and m_etichettaErrore, which are still null here: no field may
        // be given text before both are created below.
        connect(e, &QLineEdit::textChanged, this, &IscrizioneInvitoForm::aggiorna);
    }
    m_campi[0]->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    m_campi[1]->setInputMethodHints(Qt::ImhDigitsOnly);
    // setValidator() does not take ownership; with the field as parent the validator is freed
    // together with it.
    m_campi[1]->setValidator(new CifreCodice(m_campi[1]));
    for (QLineEdit *segreto : {m_campi[2], m_campi[3]})
        rendiSegreto(segreto);

    m_etichettaErrore =
        testoConStile(QString(), tema->bodyMedium().override({.color = tema->alertV2()}), corpo);
    m_etichettaErrore->setObjectName(QStringLiteral("erroreIscrizione"));
    m_etichettaErrore->setWordWrap(true);
    m_etichettaErrore->hide();
    col->addWidget(m_etichettaErrore);

    FFButtonOptions opzioni;
    opzioni.height = 44;
    opzioni.width = kInfiniteWidth;
    opzioni.color = tema->tealPrimaryV2();
    opzioni.borderRadius = CornerRadii::all(12);
    opzioni.textStyle = tema->titleSmall().override({.color = QColor(Qt::white)});
    m_bottone = new FFButtonWidget(
        QStringLiteral("Iscriviti"), [this]() { return iscriviti(); }, opzioni, {}, corpo);
    m_bottone->setObjectName(QStringLiteral("bottoneIscriviti"));
    col->addWidget(m_bottone);
    ui::setMainButton(this, m_bottone);
    col->addStretch();
    aggiorna();
}

bool IscrizioneInvitoForm::completo() const {
    for (const QLineEdit *e : m_campi) {
        if (e->text().trimmed().isEmpty())
            return false;
    }
    return true;
}

// m_errore changes only in iscriviti(), so an error stays on screen while the user edits and goes
// at the next attempt that gets past the password check.
void IscrizioneInvitoForm::aggiorna() {
    m_bottone->setEnabled(completo() && !m_occupato);
    m_etichettaErrore->setText(m_errore);
    m_etichettaErrore->setVisible(!m_errore.isEmpty());
}

QCoro::Task<void> IscrizioneInvitoForm::iscriviti() {
    // A press that slips past the disabled look changes nothing.
    if (!completo() || m_occupato)
        co_return;
    // Taken as typed, while e-mail and code are trimmed: spaces around a password belong to it.
    const QString password = m_campi[2]->text();
    if (password != m_campi[3]->text()) {
        m_errore = QStringLiteral("Le password non coincidono");
        aggiorna();
        co_return;
    }
    // Set before the first co_await, so a second press during the wait stops at the check above.
    m_occupato = true;
    m_errore.clear();
    aggiorna();
    // Read before the wait because the fields stay editable: the sign-in below gets the same
    // values that were sent here.
    const QString email = m_campi[0]->text().trimmed();
    const QString codice = m_campi[1]->text().trimmed();
    // The form can be destroyed while an operation runs, so self is tested after each co_await
    // before a member is touched.
    QPointer<IscrizioneInvitoForm> self(this);
    const std::optional<QString> esito = co_await m_onIscrivi(email, codice, password);
    if (!self)
        co_return;
    if (!esito) {
        co_await m_onAccedi(email, password);
        if (!self)
            co_return;
        m_occupato = false;
        aggiorna();
        co_return;
    }
    m_occupato = false;
    m_errore = *esito;
    aggiorna();
}

} // namespace orv
