#include "tessel_flow/utils/tessel_flow_model.h"

#include <QCoreApplication>
#include <QLabel>
#include <gtest/gtest.h>

#include <memory>

namespace orv {
namespace {

struct Log {
    int initStates = 0;
    int disposes = 0;
};

class ComponentModel : public TesselFlowModel {
public:
    explicit ComponentModel(Log *log)
        : m_log(log) {}
    void initState(QWidget *) override { ++m_log->initStates; }
    void dispose() override { ++m_log->disposes; }

private:
    Log *m_log;
};

class PageModel : public TesselFlowModel {
public:
    PageModel(Log *pageLog, Log *componentLog)
        : m_pageLog(pageLog)
        , m_componentLog(componentLog) {}
    void initState(QWidget *context) override {
        ++m_pageLog->initStates;
        component = createModel<ComponentModel>(
            context, [this] { return new ComponentModel(m_componentLog); });
    }
    void dispose() override {
        ++m_pageLog->disposes;
        component->dispose();
    }

    ComponentModel *component = nullptr;

private:
    Log *m_pageLog;
    Log *m_componentLog;
};

// A component whose state finds its model the way every component does.
class ComponentWidget : public QWidget {
public:
    ComponentWidget(Log *log, QWidget *parent = nullptr)
        : QWidget(parent) {
        model = createModel<ComponentModel>(this, [log] { return new ComponentModel(log); });
    }
    ComponentModel *model;
};

TEST(PageModels, WrappedComponentSharesAndOutlivesItsWidget) {
    Log pageLog, componentLog;
    auto page = std::make_unique<QWidget>();
    auto *pageModel =
        createModel<PageModel>(page.get(), [&] { return new PageModel(&pageLog, &componentLog); });
    EXPECT_EQ(pageLog.initStates, 1);
    EXPECT_EQ(componentLog.initStates, 1);

    auto *component = wrapWithModel(pageModel->component,
                                    [&] { return new ComponentWidget(&componentLog, page.get()); });
    EXPECT_EQ(component->model, pageModel->component);
    EXPECT_EQ(componentLog.initStates, 1); // bound twice, initialised once
    EXPECT_FALSE(pageModel->component->disposeWithWidget);

    // A child built later inside the wrapped component finds the same model.
    auto *inner = new ComponentWidget(&componentLog, component);
    EXPECT_EQ(inner->model, pageModel->component);

    delete component; // removed alone: its model stays
    EXPECT_EQ(componentLog.disposes, 0);
    page.reset(); // the page closes: its model disposes the component model
    EXPECT_EQ(pageLog.disposes, 1);
    EXPECT_EQ(componentLog.disposes, 1);
}

TEST(PageModels, UnwrappedComponentOwnsItsModel) {
    Log log;
    auto *sheet = new ComponentWidget(&log);
    EXPECT_EQ(log.initStates, 1);
    EXPECT_TRUE(sheet->model->disposeWithWidget);
    delete sheet;
    EXPECT_EQ(log.disposes, 1);
}

TEST(PageModels, DynamicModelsDropKeysNotUsedInABuild) {
    Log log;
    TesselFlowDynamicModels<ComponentModel> models([&] { return new ComponentModel(&log); });
    ComponentModel *a = models.getModel(QStringLiteral("a"), 0);
    models.getModel(QStringLiteral("b"), 1);
    EXPECT_EQ(models.getModel(QStringLiteral("a"), 5), a);
    QCoreApplication::processEvents();
    EXPECT_EQ(models.size(), 2u);

    // The next build leaves "b" out.
    EXPECT_EQ(models.getModel(QStringLiteral("a"), 0), a);
    QCoreApplication::processEvents();
    EXPECT_TRUE(models.contains(QStringLiteral("a")));
    EXPECT_FALSE(models.contains(QStringLiteral("b")));
    EXPECT_EQ(log.disposes, 1); // not wrapped, so maybeDispose released it

    models.getModel(QStringLiteral("a"), 0);
    models.getModel(QStringLiteral("b"), 1); // back again: a new model
    EXPECT_TRUE(models.contains(QStringLiteral("b")));
    models.dispose();
    EXPECT_EQ(log.disposes, 3);
}

// A list built a few items at a time: an item built in an earlier turn keeps
// its model while it exists, and loses it once it is gone.
TEST(PageModels, DynamicModelsKeepTheModelOfAnItemStillShown) {
    Log log;
    TesselFlowDynamicModels<ComponentModel> models([&] { return new ComponentModel(&log); });
    auto *primo = new QObject;
    ComponentModel *a = models.getModel(QStringLiteral("a"), 0);
    models.keepWhile(QStringLiteral("a"), primo);
    QCoreApplication::processEvents();

    // Later turns build other items only.
    QObject secondo;
    models.getModel(QStringLiteral("b"), 1);
    models.keepWhile(QStringLiteral("b"), &secondo);
    QCoreApplication::processEvents();
    models.getModel(QStringLiteral("c"), 2);
    QCoreApplication::processEvents();
    ASSERT_TRUE(models.contains(QStringLiteral("a")));
    EXPECT_EQ(models.getModel(QStringLiteral("a"), 0), a);
    QCoreApplication::processEvents();
    EXPECT_FALSE(models.contains(QStringLiteral("c"))); // nobody holds it
    EXPECT_EQ(log.disposes, 1);

    // Its item gone, the model goes after the item has been destroyed.
    delete primo;
    EXPECT_TRUE(models.contains(QStringLiteral("a")));
    QCoreApplication::processEvents();
    EXPECT_FALSE(models.contains(QStringLiteral("a")));
    EXPECT_TRUE(models.contains(QStringLiteral("b")));
    EXPECT_EQ(log.disposes, 2);
}

TEST(PageModels, SafeSetStateRunsOnlyWhileThePageExists) {
    auto *page = new QLabel();
    QPointer<QLabel> guard(page);
    int runs = 0;
    EXPECT_TRUE(safeSetState(guard, [&] { ++runs; }));
    delete page;
    EXPECT_FALSE(safeSetState(guard, [&] { ++runs; }));
    EXPECT_EQ(runs, 1);
}

TEST(PageModels, AsValidatorBindsTheContext) {
    EXPECT_FALSE(static_cast<bool>(asValidator(ContextFieldCheck(), nullptr)));
    QWidget context;
    QWidget *seen = nullptr;
    const FieldCheck check = asValidator(
        [&](QWidget *ctx, const QString &text) -> std::optional<QString> {
            seen = ctx;
            if (text.isEmpty())
                return QStringLiteral("Campo obbligatorio");
            return std::nullopt;
        },
        &context);
    EXPECT_EQ(check(QString()), QStringLiteral("Campo obbligatorio"));
    EXPECT_EQ(check(QStringLiteral("x")), std::nullopt);
    EXPECT_EQ(seen, &context);
}

} // namespace
} // namespace orv
