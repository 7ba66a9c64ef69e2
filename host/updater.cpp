/*
 * Reads a small JSON feed that names the latest version and its download page, compares it with
 * the running version and shows the outcome in a dialog. The menu's check and the one at launch
 * share runCheck(), which awaits check(), calls present() when there is something to show and then
 * emits checkFinished(). Expected failures travel as an Unreadable result with a text. The updater
 * can be destroyed while the feed is on its way, so the coroutines test a QPointer to it before
 * they touch a member again.
 */
#include "host/updater.h"

#include <QDebug>
#include <QDesktopServices>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageBox>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPushButton>
#include <QTimer>
#include <QVersionNumber>

#include <QCoro/QCoroNetworkReply>

namespace orv::host {

namespace {

// Without a byte for this long the feed is given up.
constexpr int kFeedIdleTimeoutMs = 20000;
// The feed is a few lines: more is not read.
constexpr qint64 kFeedLimit = 1024 * 1024;
// Properties set on the reply just before it is aborted. They let check() tell its own two stops
// from each other and from a network error.
const char *const kTooLarge = "orvFeedTooLarge";
const char *const kTooSlow = "orvFeedTooSlow";

// Enough for the feed's address, which may be plain http; the download page must also pass
// isSecureWebUrl().
bool isWebUrl(const QUrl &url) {
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() &&
           (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

// The download page is opened in the browser: only over https, so that
// nobody on the way can swap it.
bool isSecureWebUrl(const QUrl &url) {
    return isWebUrl(url) && url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
}

std::optional<QVersionNumber> parseVersion(const QString &text) {
    const QString trimmed = text.trimmed();
    qsizetype suffix = 0;
    const QVersionNumber version = QVersionNumber::fromString(trimmed, &suffix);
    // `suffix` is where the number ended, so the whole text must be a version: "1.4.0-beta" stops
    // at 5 of 10 characters and is refused.
    if (version.isNull() || suffix != trimmed.size())
        return std::nullopt;
    // Drops trailing zeros, without which "1.2" and "1.2.0" would compare as different.
    return version.normalized();
}

} // namespace

std::optional<UpdateFeed> parseUpdateFeed(const QByteArray &json, QString *error) {
    const auto fail = [&](const QString &why) -> std::optional<UpdateFeed> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &parseError);
    if (parseError.error != QJsonParseError::NoError || !doc.isObject())
        return fail(QStringLiteral("il contenuto non è un documento JSON valido"));
    const QJsonObject object = doc.object();
    const QString version = object.value(QLatin1String("latestVersion")).toString();
    // A missing key or a value that is not a string arrives here as an empty text and is refused
    // too.
    if (!parseVersion(version))
        return fail(QStringLiteral("versione non valida"));
    // Strict mode makes a malformed address invalid instead of repairing it.
    const QUrl page(object.value(QLatin1String("downloadPage")).toString(), QUrl::StrictMode);
    if (!isSecureWebUrl(page))
        return fail(QStringLiteral("indirizzo della pagina di download non valido (serve https)"));
    // The version keeps the feed's own spelling, for the dialog; only comparisons use the
    // normalized form.
    return UpdateFeed{version.trimmed(), page};
}

std::optional<int> compareVersions(const QString &a, const QString &b) {
    const auto left = parseVersion(a);
    const auto right = parseVersion(b);
    if (!left || !right)
        return std::nullopt;
    // Segments compare as numbers: "1.10" is newer than "1.9".
    return QVersionNumber::compare(*left, *right);
}

QString updateMessage(const UpdateCheckResult &result, const QString &currentVersion) {
    switch (result.outcome) {
    case UpdateCheckResult::Outcome::NotConfigured:
        return QStringLiteral("Nessuna sorgente di aggiornamento configurata");
    case UpdateCheckResult::Outcome::Unreadable:
        return QStringLiteral("Impossibile leggere la sorgente di aggiornamento: %1")
            .arg(result.problem);
    case UpdateCheckResult::Outcome::UpToDate:
        return QStringLiteral("Orvanto %1 è aggiornato: non ci sono versioni più recenti.")
            .arg(currentVersion);
    case UpdateCheckResult::Outcome::NewerAvailable:
        return QStringLiteral("È disponibile Orvanto %1 (versione in uso: %2).")
            .arg(result.latestVersion, currentVersion);
    }
    // Reached only by a value outside the enumerators. Without a default case the compiler can
    // warn when a new outcome has no text.
    return QString();
}

bool openWebPage(const QUrl &url) {
    if (!isSecureWebUrl(url)) {
        qWarning() << "Refusing to open a link that is not a web page:" << url.toString();
        return false;
    }
    return QDesktopServices::openUrl(url);
}

Updater::Updater(QUrl feedUrl, QString currentVersion, QWidget *dialogParent, QObject *parent)
    : QObject(parent)
    , m_feedUrl(std::move(feedUrl))
    , m_currentVersion(std::move(currentVersion))
    , m_dialogParent(dialogParent)
    , m_network(new QNetworkAccessManager(this))
    , m_opener(&openWebPage) {}

Updater::~Updater() {
    // The box is a child of the dialog parent, if there is one, and not of the updater, so it must
    // be deleted here. The pointer is null once a closed box has been deleted.
    if (m_dialog)
        delete m_dialog.data();
}

void Updater::setLinkOpener(std::function<bool(const QUrl &)> opener) {
    m_opener = std::move(opener);
}

QCoro::Task<UpdateCheckResult> Updater::check() {
    using Outcome = UpdateCheckResult::Outcome;
    if (m_feedUrl.isEmpty())
        co_return UpdateCheckResult{Outcome::NotConfigured, {}, {}, {}};
    if (!isWebUrl(m_feedUrl))
        co_return UpdateCheckResult{
            Outcome::Unreadable, {}, {}, QStringLiteral("indirizzo non valido")};

    QNetworkRequest request(m_feedUrl);
    request.setRawHeader("Accept", "application/json");
    request.setTransferTimeout(kFeedIdleTimeoutMs);
    QPointer<Updater> self(this);
    // The reply belongs to the updater's network manager and goes with it.
    QPointer<QNetworkReply> reply = m_network->get(request);
    // A feed larger than the limit is stopped while it arrives.
    QNetworkReply *stoppable = reply.data();
    connect(stoppable, &QNetworkReply::downloadProgress, stoppable,
            [stoppable](qint64 received, qint64 total) {
                // `total` is -1 while the length is unknown, and then the bytes received decide. A
                // declared length over the limit stops the feed at the first signal.
                if (received > kFeedLimit || total > kFeedLimit) {
                    // The mark comes before abort(), because abort() emits finished() and the
                    // waiting check may go on from there.
                    stoppable->setProperty(kTooLarge, true);
                    stoppable->abort();
                }
            });
    // A feed that trickles in never goes idle: the whole check has a deadline.
    auto *deadline = new QTimer(stoppable);
    deadline->setSingleShot(true);
    // The timer is a child of the reply, so it cannot fire on a deleted one.
    connect(deadline, &QTimer::timeout, stoppable, [stoppable] {
        stoppable->setProperty(kTooSlow, true);
        stoppable->abort();
    });
    deadline->start(m_feedDeadline);
    co_await reply.data();
    if (reply)
        reply->deleteLater();
    // Destroying the updater also destroys its network manager and the reply. No member may be
    // used above this test.
    if (!self || !reply)
        co_return UpdateCheckResult{
            Outcome::Unreadable, {}, {}, QStringLiteral("controllo interrotto")};
    // Tested before error(), which an abort sets as well and which would give only a general text.
    // The byte count catches a body that ended without tripping the progress handler: 1048576
    // bytes pass, one more does not.
    if (reply->property(kTooLarge).toBool() || reply->bytesAvailable() > kFeedLimit) {
        qWarning() << "Update feed" << m_feedUrl.toString() << "is larger than 1 MiB";
        co_return UpdateCheckResult{
            Outcome::Unreadable, {}, {}, QStringLiteral("la sorgente supera 1 MiB")};
    }
    if (reply->property(kTooSlow).toBool()) {
        qWarning() << "Update feed" << m_feedUrl.toString() << "took longer than"
                   << m_feedDeadline.count() << "ms";
        // Dividing by 1000.0 keeps fractions: 20000 ms reads "20 s", 1500 ms "1.5 s".
        co_return UpdateCheckResult{
            Outcome::Unreadable,
            {},
            {},
            QStringLiteral("tempo scaduto dopo %1 s").arg(m_feedDeadline.count() / 1000.0)};
    }
    if (reply->error() != QNetworkReply::NoError) {
        qWarning() << "Update feed" << m_feedUrl.toString()
                   << "cannot be read:" << reply->errorString();
        co_return UpdateCheckResult{Outcome::Unreadable, {}, {}, reply->errorString()};
    }
    QString problem;
    const auto feed = parseUpdateFeed(reply->read(kFeedLimit), &problem);
    if (!feed) {
        qWarning() << "Update feed" << m_feedUrl.toString() << "cannot be read:" << problem;
        co_return UpdateCheckResult{Outcome::Unreadable, {}, {}, problem};
    }
    const auto order = compareVersions(feed->latestVersion, m_currentVersion);
    // The feed's version has already passed parseUpdateFeed(), so a missing order means that the
    // running version is not a valid one.
    if (!order)
        co_return UpdateCheckResult{
            Outcome::Unreadable, {}, {}, QStringLiteral("versione non valida")};
    // An older version in the feed counts as up to date: 1.4.0 in the feed against 1.5.0 running
    // gives a negative order.
    if (*order > 0)
        co_return UpdateCheckResult{
            Outcome::NewerAvailable, feed->latestVersion, feed->downloadPage, {}};
    co_return UpdateCheckResult{Outcome::UpToDate, feed->latestVersion, feed->downloadPage, {}};
}

void Updater::checkForUpdates() {
    // The task is not awaited. A second check may start before the first ends; each has its own
    // reply, and the later result replaces the dialog.
    runCheck(true);
}

void Updater::checkAtLaunch() {
    runCheck(false);
}

QCoro::Task<> Updater::runCheck(bool interactive) {
    QPointer<Updater> self(this);
    UpdateCheckResult result;
    // Nobody awaits this task, so an exception has to become a result here for the user and for
    // checkFinished() to learn of it.
    try {
        result = co_await check();
    } catch (const std::exception &e) {
        qWarning() << "Update check failed:" << e.what();
        result = UpdateCheckResult{
            UpdateCheckResult::Outcome::Unreadable, {}, {}, QString::fromUtf8(e.what())};
    }
    if (!self)
        co_return;
    if (interactive || result.outcome == UpdateCheckResult::Outcome::NewerAvailable)
        present(result);
    // Sent for silent outcomes too. It is the last step, so nothing here touches the updater after
    // the slots have run.
    Q_EMIT checkFinished(result);
}

void Updater::present(const UpdateCheckResult &result) {
    // At most one result is on show: the previous box closes, and with it goes its link to an
    // older result.
    if (m_dialog)
        m_dialog->close();
    const bool newer = result.outcome == UpdateCheckResult::Outcome::NewerAvailable;
    auto *box = new QMessageBox(
        newer ? QMessageBox::Information
              : (result.outcome == UpdateCheckResult::Outcome::UpToDate ? QMessageBox::Information
                                                                        : QMessageBox::Warning),
        QStringLiteral("Aggiornamenti"), updateMessage(result, m_currentVersion),
        QMessageBox::NoButton, m_dialogParent);
    box->setObjectName(QStringLiteral("dialogo_aggiornamenti"));
    // The feed's texts are data: shown as the characters they hold.
    box->setTextFormat(Qt::PlainText);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::NonModal);
    if (newer) {
        QPushButton *open =
            box->addButton(QStringLiteral("Apri pagina di download"), QMessageBox::AcceptRole);
        open->setObjectName(QStringLiteral("apri_pagina_download"));
        box->addButton(QStringLiteral("Più tardi"), QMessageBox::RejectRole);
        // Copied, because `result` is gone by the time the user clicks.
        const QUrl page = result.downloadPage;
        connect(open, &QPushButton::clicked, this, [this, page] {
            // The opener is looked up at the click, so one set after the dialog appeared is used.
            // With an empty one the button only closes the box.
            if (m_opener && !m_opener(page))
                qWarning() << "Download page could not be opened:" << page.toString();
        });
    } else {
        box->addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    }
    m_dialog = box;
    // show() returns at once, so checkFinished() is emitted while the dialog is still open.
    box->show();
}

} // namespace orv::host
