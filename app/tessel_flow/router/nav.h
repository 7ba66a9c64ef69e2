#pragma once

#include "tessel_flow/router/app_state_notifier.h"
#include "tessel_flow/router/ff_parameters.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QStackedWidget>
#include <QString>
#include <QTimer>
#include <QVariant>
#include <QWidget>

#include <any>
#include <functional>
#include <memory>
#include <optional>

namespace orv {

class AppRouter;

// One named route.
struct FFRoute {
    QString name;
    QString path;
    // Document parameters that may arrive as text and are then loaded.
    QMap<QString, DocumentLoader> documentLoaders;
    std::function<QWidget *(FFParameters &params)> builder;
    // Whether a signed-in account is needed to open the route.
    bool requireAuth = true;
    // The page is chosen by the sign-in state ("/" and the error page): it is
    // built again when that state changes.
    bool followsSignIn = false;
};

// Seams that later parts fill; every one has a working default.
struct NavHooks {
    // Whether an account is signed in right now. Unset: the notifier's state.
    std::function<bool()> isSignedIn;
    // The role rule of a route for the signed-in user: the name of the route
    // to show instead, or nothing to let it open. Unset: every route opens.
    std::function<std::optional<QString>(const QString &routeName)> roleRedirect;
    // Whether the role rule of a route cannot be decided yet (the data it
    // reads has not arrived). Such a page shows the splash and builds and
    // loads nothing until `AppRouter::decideWaitingPages` finds it decided.
    // Unset: every route is decided at once.
    std::function<bool(const QString &routeName)> roleDecisionPending;
    // What such a waiting page shows instead of the splash once a read of the
    // data it waits for has failed (the reads go on): a new view, or nullptr
    // while nothing failed. Unset: the splash.
    std::function<QWidget *(const QString &routeName, QWidget *parent)> roleDecisionFailedView;
    // Wraps every routed page once it is shown (the push-notification
    // handler). Unset: the page itself.
    std::function<QWidget *(QWidget *page)> wrapPage;
};
NavHooks &navHooks();

// A page the router may let go while two or more pages cover it, so that a
// deep stack holds no company's data: its live queries end and its documents
// and what it worked out from them go with the widget. Back on top it is built
// again from its route and parameters, takes back the user's choices it handed
// over, and its long lists go back to the row they showed. A page is kept as
// it is while one of its buttons is busy, a sheet or dialog it opened is
// open, the page above was opened for a result, or `lavoroInCorso` says so.
class PaginaRiposabile {
public:
    virtual ~PaginaRiposabile() = default;
    // The user's choices (tab, filters, search text, chosen company or
    // person...), in any form the page reads back.
    virtual std::any scelte() const = 0;
    // Called on the page built again, before it is shown, with what
    // `scelte` gave.
    virtual void riprendiScelte(const std::any &scelte) = 0;
    // Something of the page that must end on it is still running.
    virtual bool lavoroInCorso() const { return false; }
};

// Running work of a page, held by a flow it started from the flow's start
// (before its first wait) to its end: the router keeps the page whole while
// any such flow is on its way, so none is cut half-way when the page is
// covered. `origine` is the page or any widget of it.
class LavoroDiPagina {
public:
    explicit LavoroDiPagina(QObject *origine);
    ~LavoroDiPagina();
    LavoroDiPagina(const LavoroDiPagina &) = delete;
    LavoroDiPagina &operator=(const LavoroDiPagina &) = delete;

    // Whether a flow started by `radice` or by anything inside it runs now.
    static bool inCorsoSotto(const QObject *radice);

private:
    QPointer<QObject> m_origine;
};

// The splash: the rose of winds, 150 wide, centred on a transparent area.
class SplashImage : public QWidget {
    Q_OBJECT
public:
    explicit SplashImage(QWidget *parent = nullptr);
};

// The page of one navigation: the splash while the notifier asks for it, else
// the route's page (built again once its document parameters are loaded).
class RoutePage : public QWidget {
    Q_OBJECT
public:
    RoutePage(AppRouter *router, FFRoute route, RouterState state, QWidget *parent = nullptr);
    ~RoutePage() override;

    AppRouter *router() const { return m_router; }
    const FFRoute &route() const { return m_route; }
    const RouterState &routerState() const { return m_state; }
    const FFParameters &params() const { return *m_params; }

    // The page the route's builder made last (nullptr during the splash).
    QWidget *page() const { return m_page; }
    bool showingSplash() const { return m_splash != nullptr; }
    // Whether a page waiting for its role decision shows that its data failed to read.
    bool showingWaitFailure() const { return m_waitFailure != nullptr; }
    // Whether the page waits for the decision of its role rule.
    bool awaitingAccess() const { return m_awaitingAccess; }
    int buildCount() const { return m_buildCount; }
    // Whether document parameters that arrived as text are still being read
    // (the page is built again once they are).
    bool loadingDocuments() const { return m_loading; }
    // Whether the page was let go while deep in the stack (it is built again
    // when it is back on top).
    bool resting() const { return m_resting; }

    // Re-evaluates splash, page and sign-in choice.
    void refresh();

Q_SIGNALS:
    void pageBuilt(QWidget *page);
    // The page left the stack, with the result it was popped with.
    void closed(const QVariant &result);

protected:
    bool focusNextPrevChild(bool next) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    friend class AppRouter;
    void showSplash();
    void showWaiting();
    void buildContent();
    void setChild(QWidget *child);
    // The navigation shows another route (a refused one's replacement).
    void retarget(const FFRoute &route, RouterState state);
    void close(const QVariant &result);
    QCoro::Task<> loadDocuments();
    // Whether the page may be let go now, and letting it go.
    bool canRest() const;
    void rest();
    void wake();
    // Hands the kept scroll positions to the page's long lists as they appear.
    void giveAnchors();

    QPointer<AppRouter> m_router;
    FFRoute m_route;
    RouterState m_state;
    std::shared_ptr<FFParameters> m_params;
    QPointer<QWidget> m_child;
    QPointer<QWidget> m_page;
    QPointer<SplashImage> m_splash;
    QPointer<QWidget> m_waitFailure;
    bool m_builtLoggedIn = false;
    bool m_loadStarted = false;
    bool m_loading = false;
    bool m_closed = false;
    bool m_awaitingAccess = false;
    int m_buildCount = 0;
    std::shared_ptr<struct PageResult> m_result;
    bool m_resting = false;
    // What the page handed over when let go, given back when built again.
    std::optional<std::any> m_choices;
    struct KeptAnchor {
        QString key;
        int offset = 0;
    };
    QHash<QString, KeptAnchor> m_anchors;
    QTimer m_anchorTimer;
    int m_anchorTries = 0;
};

// The router: a stack of navigations shown in one navigator widget.
class AppRouter : public QObject {
    Q_OBJECT
public:
    // `errorRoute` builds the page of a location that matches no route;
    // `signInRoute` names the page a guarded route leads to when signed out.
    AppRouter(QList<FFRoute> routes, FFRoute errorRoute, AppStateNotifier *notifier,
              QString signInRoute, QString initialLocation = QStringLiteral("/"),
              QObject *parent = nullptr);
    ~AppRouter() override;

    // The navigator widget; the caller places it (and may own it).
    QWidget *navigator() const { return m_navigator; }
    AppStateNotifier *appState() const { return m_notifier; }
    const QList<FFRoute> &routes() const { return m_routes; }
    const FFRoute *routeNamed(const QString &name) const;

    // Makes the location the only page (go) or puts it on top (push).
    void go(const QString &location, const QVariantMap &extra = {});
    void goNamed(const QString &name, const QMap<QString, QString> &queryParameters = {},
                 const QVariantMap &extra = {});
    RoutePage *push(const QString &location, const QVariantMap &extra = {});
    RoutePage *pushNamed(const QString &name, const QMap<QString, QString> &queryParameters = {},
                         const QVariantMap &extra = {});
    // Pushes and waits until the page leaves the stack; gives its result.
    QCoro::Task<QVariant> pushNamedForResult(QString name,
                                             QMap<QString, QString> queryParameters = {},
                                             QVariantMap extra = {});

    bool canPop() const;
    void pop(const QVariant &result = {});

    // The navigations, bottom first, and the one on top.
    QList<RoutePage *> pages() const;
    RoutePage *currentPage() const;
    // The path of the page on top, without query.
    QString currentPath() const;

    // The next sign-in event does not refresh the pages.
    void prepareAuthEvent() { m_notifier->prepareAuthEvent(); }
    bool shouldRedirect() const { return false; }
    void clearRedirectLocation() {}

    // Rebuilds what depends on the notifier; sends a guarded page on top to
    // the sign-in page when nobody is signed in any more.
    void refresh();
    // Decides the pages whose role rule was waiting for data: an allowed one
    // is built, a refused one shows the route the rule names instead.
    void decideWaitingPages();

    // The router a page belongs to (or the process's router).
    static AppRouter *of(const QWidget *context);

Q_SIGNALS:
    // The stack changed (a push, go or pop).
    void locationChanged();

private:
    RouterState match(const QString &location, const QVariantMap &extra, bool pushed) const;
    RouterState named(const QString &name, const QMap<QString, QString> &query,
                      const QVariantMap &extra, bool pushed) const;
    // `waiting` tells whether the role rule could not be decided yet.
    RouterState guarded(RouterState state, bool &waiting) const;
    const FFRoute &routeFor(const QString &name) const;
    bool signedInNow() const;
    RoutePage *makePage(const RouterState &state);
    void closeAll();
    // Lets go the pages two or more below the top, builds the top one again
    // if it was let go; asks for the freed memory to go back to the system.
    void updateResting();
    void returnMemoryLater();

    QList<FFRoute> m_routes;
    FFRoute m_errorRoute;
    QPointer<AppStateNotifier> m_notifier;
    QString m_signInRoute;
    QPointer<QStackedWidget> m_navigator;
    quint64 m_nextPageKey = 1;
    // Tries again to let go pages that were busy.
    QTimer m_restRetry;
    QTimer m_memoryReturn;
};

// The router's navigator, for code that has no page of its own at hand.
AppRouter *appNavigatorKey();

// Pushes the route when the calling page is still shown; gives the pushed
// page's result (nothing when not shown).
QCoro::Task<QVariant> pushNamedAuth(QWidget *context, QString name, bool mounted,
                                    QMap<QString, QString> queryParameters = {},
                                    QVariantMap extra = {});
// Goes to the login page when the calling page is still shown.
void goNamedAuth(QWidget *context, bool mounted);
// Back one page, or to "/" on the first page.
void safePop(QWidget *context);
// Whether the routed page holding `context` still waits for its document
// parameters to be read.
bool pageDocumentsLoading(const QWidget *context);

} // namespace orv
